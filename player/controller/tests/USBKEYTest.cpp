/*
 * Runs the USB transport, and at the end the whole controller interface, against a simulated
 * device that records each request it gets. A test grants or refuses drive access, which decides
 * at Init() between the drive form (16-byte commands) and the hub form (value, index and length),
 * then compares the recorded requests with the expected ones. Taking the requests empties the
 * record, so each check sees only what came since the last one. Registry values name the accepted
 * devices, and a named lock guards access to the device.
 */
#include "ControllerTestSupport.h"

#include "platform/usb/usb.h"
#include "player/controller/USBKEY.h"

#include <filesystem>
#include <tuple>

namespace {

using Command = std::array<uint8_t, 16>;
using Form = usb::sim::Request::Form;
// value, index, length of a hub request.
using HubRequest = std::tuple<uint16_t, uint16_t, uint32_t>;

// Both pairs are accepted by Configure(), but only the first is also named there as the
// controller. The other one is therefore found and reported as kOtherDevice.
constexpr usb::DeviceIds kController{0x1234, 0x0001};
constexpr usb::DeviceIds kOtherAccepted{0x1234, 0x0002};

// These two requests bracket the reads of one hub transfer: the first comes before the first
// piece, the second after the last.
const HubRequest kOpen{0x0380, 0, 2};
const HubRequest kClose{0x038E, 0, 0};
// The remaining 15 bytes are zero. A read command starts with the same 0xF6 and differs from the
// probe in its second byte.
const Command kProbe = {0xF6};

// Address and length go high byte first, so address 384 (0x0180) becomes 0x01, 0x80. The bytes
// left out are zero, and comparing whole commands checks them too.
Command ReadCommand(uint8_t addressHigh, uint8_t addressLow, uint8_t lengthHigh, uint8_t lengthLow) {
    return {0xF6, 0x0C, 0x00, addressHigh, addressLow, lengthHigh, lengthLow};
}

// The simulated controller stands in for the device, with the registry naming
// its identifiers as a user's configuration would.
class TransportTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        ctl::SetMertolUSBKEYFactory(nullptr);
        setenv("XDG_RUNTIME_DIR", m_Runtime.Path().c_str(), 1);
        usb::SelectBackend(usb::Backend::Headless);
        usb::sim::Reset();
        usb::sim::SetIds(kController);
        usb::sim::SetPresent(true);
        // Each byte holds its own address, so the data of a read shows where it came from. The
        // identifier block written next replaces the first six, which is why checks of this
        // pattern have to leave those out.
        for (int i = 0; i < 256; ++i)
            usb::sim::WriteMemory(uint16_t(i), {uint8_t(i)});
        // A chip that names its identifiers in its block: the controller's.
        usb::sim::WriteMemory(0, {0x11, 0x11, 0x12, 0x34, 0x00, 0x01});
    }
    // The backend choice and the environment variable belong to the process and would outlast the
    // test, so both are put back here.
    void TearDown() override {
        ControllerTest::TearDown();
        usb::sim::Reset();
        usb::SelectBackend(usb::Backend::System);
        unsetenv("XDG_RUNTIME_DIR");
    }

    // A failed ASSERT leaves only this helper, not the test that called it; the test then goes on
    // without the value.
    void SetNumber(const char *name, uint32_t value) {
        sys::RegistryKey *key = nullptr;
        ASSERT_EQ(sys::RegistryCreateKey(nullptr, "SOFTWARE\\Wexa", sys::kKeyAllAccess, &key),
                  sys::kRegistryOk);
        ASSERT_EQ(sys::RegistrySetDword(key, name, value), sys::kRegistryOk);
        sys::RegistryCloseKey(key);
    }
    // An accepted device is packed into one number, vendor in the high half and product in the
    // low: 0x12340002 is 1234:0002. The Chip values stand in for an identifier that a chip's block
    // does not carry.
    void Configure() {
        SetNumber("ControllerVendorId", 0x1234);
        SetNumber("ControllerProductId", 0x0001);
        SetNumber("AcceptedDevice1", 0x12340001);
        SetNumber("AcceptedDevice2", 0x12340002);
        SetNumber("ChipVendorId0A50", 0x0A0A);
        SetNumber("ChipProductId511A", 0x5111);
        SetNumber("ChipProductId522A", 0x5222);
        SetNumber("ChipProductId533A", 0x5333);
    }

    static std::vector<Command> Commands() {
        std::vector<Command> commands;
        for (const usb::sim::Request &request : usb::sim::TakeRequests()) {
            EXPECT_EQ(request.form, Form::Drive);
            commands.push_back(request.command);
        }
        return commands;
    }
    // The request type and number are the same for every hub request, so they are checked here and
    // left out of the tuples the tests compare.
    static std::vector<HubRequest> HubRequests() {
        std::vector<HubRequest> requests;
        for (const usb::sim::Request &request : usb::sim::TakeRequests()) {
            EXPECT_EQ(request.form, Form::Hub);
            EXPECT_EQ(request.requestType, 0x80);
            EXPECT_EQ(request.request, 6);
            requests.emplace_back(request.value, request.index, request.length);
        }
        return requests;
    }

    // A key on the chosen form that has found the controller.
    std::unique_ptr<ctl::USBKEY> OpenKey(Form form) {
        // Access has to be set before Init(), which settles the form. The requests made while
        // finding the device are dropped at the end, so a test starts with an empty record.
        usb::sim::SetDriveAccess(form == Form::Drive);
        auto key = std::make_unique<ctl::USBKEY>();
        EXPECT_TRUE(key->Init());
        EXPECT_EQ(key->CurrentBackend(),
                  form == Form::Drive ? ctl::USBKEY::kDriveBackend : ctl::USBKEY::kHubBackend);
        EXPECT_TRUE(key->CheckDevice());
        usb::sim::TakeRequests();
        return key;
    }

    ScratchFolder m_Runtime;
};

// Init() depends on the lock and not on a configured device, so it succeeds here. The presence
// check and the read then give up before sending a request.
TEST_F(TransportTest, WithoutConfigurationNoDeviceIsTouched) {
    for (bool access : {true, false}) {
        usb::sim::SetDriveAccess(access);
        ctl::MertolUSBKEY device;
        ASSERT_TRUE(device.Init()) << "the lock is there";
        EXPECT_EQ(device.CheckPresence(), ctl::kNoController);
        uint8_t sample[4];
        EXPECT_FALSE(device.ReadSample(sample));
        EXPECT_TRUE(usb::sim::TakeRequests().empty()) << "no configuration accepts the simulated device";
    }
}

TEST_F(TransportTest, PresenceInBothForms) {
    Configure();
    ctl::OpenLog(1);
    // The forms judge the probe's answer differently, hence two result columns: {5, 0xFE} counts
    // as no controller for the drive form but as one for the hub form, and {0xFF, 5} the other way
    // round.
    const struct {
        const char *name;
        usb::DeviceIds ids;         // of the USB device
        std::vector<uint8_t> block; // the identifier block at 0
        bool present, answers;
        std::pair<uint8_t, uint8_t> reply; // to the probe
        int32_t drive, hub;
    } cases[] = {
        {"the controller", kController, {0x11, 0x11, 0x12, 0x34, 0x00, 0x01}, true, true, {1, 0}, 1, 1},
        {"another accepted device",
         kOtherAccepted,
         {0x11, 0x11, 0x12, 0x34, 0x00, 0x02},
         true,
         true,
         {1, 0},
         2,
         2},
        {"unplugged", kController, {0x11, 0x11, 0x12, 0x34, 0x00, 0x01}, false, true, {1, 0}, 0, 0},
        {"no answer", kController, {0x11, 0x11, 0x12, 0x34, 0x00, 0x01}, true, false, {1, 0}, 0, 0},
        {"a zero answer", kController, {0x11, 0x11, 0x12, 0x34, 0x00, 0x01}, true, true, {0, 5}, 0, 0},
        {"an answer of FE", kController, {0x11, 0x11, 0x12, 0x34, 0x00, 0x01}, true, true, {5, 0xFE}, 0, 1},
        {"an answer of FF", kController, {0x11, 0x11, 0x12, 0x34, 0x00, 0x01}, true, true, {0xFF, 5}, 1, 0},
        {"a device that is not accepted",
         {0x1234, 0x0003},
         {0x11, 0x11, 0x12, 0x34, 0x00, 0x03},
         true,
         true,
         {1, 0},
         0,
         0},
    };
    for (const Form form : {Form::Drive, Form::Hub}) {
        for (const auto &c : cases) {
            usb::sim::SetIds(c.ids);
            usb::sim::SetPresent(true);
            usb::sim::SetDriveAccess(form == Form::Drive);
            ctl::MertolUSBKEY device;
            ASSERT_TRUE(device.Init());
            // The device is plugged in during Init() and takes on the state of the case only
            // afterwards, so the unplugged case is one of a device that has gone since.
            usb::sim::SetPresent(c.present);
            usb::sim::SetAnswers(c.answers);
            usb::sim::SetProbeReply(c.reply.first, c.reply.second);
            usb::sim::WriteMemory(0, c.block);
            EXPECT_EQ(device.CheckPresence(), form == Form::Drive ? c.drive : c.hub)
                << c.name << (form == Form::Drive ? " (drive)" : " (hub)");
        }
    }
    EXPECT_EQ(CountInLog("Invalid VID/PID (1234,0002)"), 2);
    // Each form identifies the controller in two cases: the plain one, and the FF answer for the
    // drive form or the FE answer for the hub form.
    EXPECT_EQ(CountInLog("VID = 1234, PID = 1"), 4);
}

TEST_F(TransportTest, TheDriveFormRoundsItsReads) {
    Configure();
    std::unique_ptr<ctl::USBKEY> key = OpenKey(Form::Drive);
    // Odd lengths are rounded up to even ones, 5 to 6 and 63 to 64. Past 64 the steps are coarser:
    // 65 is requested as 128 and 200 as 256. A request for 300 is cut to 256 bytes.
    const struct {
        uint32_t address, length;
        Command command;
        uint32_t returned;
    } cases[] = {
        {384, 4, ReadCommand(0x01, 0x80, 0x00, 0x04), 4},
        {384, 5, ReadCommand(0x01, 0x80, 0x00, 0x06), 5},
        {0, 6, ReadCommand(0x00, 0x00, 0x00, 0x06), 6},
        {2, 63, ReadCommand(0x00, 0x02, 0x00, 0x40), 63},
        {0, 64, ReadCommand(0x00, 0x00, 0x00, 0x40), 64},
        {0, 65, ReadCommand(0x00, 0x00, 0x00, 0x80), 65},
        {0x1234, 200, ReadCommand(0x12, 0x34, 0x01, 0x00), 200},
        {0, 300, ReadCommand(0x00, 0x00, 0x01, 0x00), 256},
    };
    for (const auto &c : cases) {
        // The buffer is longer than the 256 bytes a read can return, so there is a filler byte
        // behind the data in every case. It must survive even when the command fetched more than
        // was asked.
        std::vector<uint8_t> buffer(320, 0xEE);
        key->ReadData(buffer.data(), c.address, c.length);
        const std::vector<Command> commands = Commands();
        EXPECT_EQ(commands, std::vector<Command>{c.command}) << c.address << " " << c.length;
        EXPECT_EQ(usb::sim::TakeRequests().size(), 0u);
        // Only addresses below 256 were given the pattern, so reads from higher ones are not
        // compared. The first six bytes hold the identifier block and are compared with
        // themselves.
        for (uint32_t i = 0; i < c.returned && c.address < 256; ++i)
            ASSERT_EQ(buffer[i], c.address + i < 6 ? buffer[i] : uint8_t(c.address + i)) << c.length;
        EXPECT_EQ(buffer[c.returned], 0xEE) << c.address << " " << c.length << ": only the asked bytes";
    }
}

TEST_F(TransportTest, TheHubFormReadsInPiecesBetweenItsBrackets) {
    Configure();
    std::unique_ptr<ctl::USBKEY> key = OpenKey(Form::Hub);
    // The index is the address with its bytes swapped, 0x1234 as 0x3412. Up to 62 bytes go in one
    // piece, longer reads in pieces of 60 with an even last one: 63 is 60 + 4. A length of 300 is
    // cut to 256, four pieces of 60 and one of 16, the last at 0x0100 + 240 = 0x01F0.
    const struct {
        uint32_t address, length;
        std::vector<HubRequest> reads;
    } cases[] = {
        {384, 4, {{0x038C, 0x8001, 4}}},
        {384, 5, {{0x038C, 0x8001, 6}}},
        {0x1234, 1, {{0x038C, 0x3412, 2}}},
        {0, 62, {{0x038C, 0x0000, 62}}},
        {0, 63, {{0x038C, 0x0000, 60}, {0x038C, 0x3C00, 4}}},
        {0, 65, {{0x038C, 0x0000, 60}, {0x038C, 0x3C00, 6}}},
        {0x0100,
         300,
         {{0x038C, 0x0001, 60},
          {0x038C, 0x3C01, 60},
          {0x038C, 0x7801, 60},
          {0x038C, 0xB401, 60},
          {0x038C, 0xF001, 16}}},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> buffer(320, 0xEE);
        key->ReadData(buffer.data(), c.address, c.length);
        std::vector<HubRequest> expected = {kOpen};
        expected.insert(expected.end(), c.reads.begin(), c.reads.end());
        expected.push_back(kClose);
        EXPECT_EQ(HubRequests(), expected) << c.address << " " << c.length;
        const uint32_t returned = std::min(c.length, 256u);
        EXPECT_EQ(buffer[returned], 0xEE) << c.length << ": only the asked bytes";
    }
    uint8_t block[6];
    key->ReadData(block, 10, 6);
    EXPECT_EQ(std::vector<uint8_t>(block, block + 6), (std::vector<uint8_t>{10, 11, 12, 13, 14, 15}));
}

TEST_F(TransportTest, TheIdentifierBlockDecodesByChip) {
    Configure();
    std::unique_ptr<ctl::USBKEY> key = OpenKey(Form::Drive);
    // Bytes 0-1 name the chip. Usually vendor and product follow, but the four named chips carry
    // only one of them, in bytes 2-3. For 522A and 533A, a second block at 128 supplies the
    // product in its bytes 2-3 if bit 0x40 of its first byte is set: 0x40 and 0xC0 have it, 0xBF
    // and 0x00 do not, and then the configured product is used.
    const struct {
        const char *name;
        std::vector<uint8_t> block, second;
        uint16_t vendor, product;
        bool readsSecond;
    } cases[] = {
        {"any other chip", {0x11, 0x11, 0xAB, 0xCD, 0x12, 0x34}, {}, 0xABCD, 0x1234, false},
        {"0A50: fixed vendor", {0x0A, 0x50, 0x56, 0x78, 0x99, 0x99}, {}, 0x0A0A, 0x5678, false},
        {"511A: fixed product", {0x51, 0x1A, 0x12, 0x34, 0x99, 0x99}, {}, 0x1234, 0x5111, false},
        {"522A with its product",
         {0x52, 0x2A, 0x12, 0x34, 0, 0},
         {0x40, 0, 0x77, 0x88, 0, 0},
         0x1234,
         0x7788,
         true},
        {"522A without", {0x52, 0x2A, 0x12, 0x34, 0, 0}, {0xBF, 0, 0x77, 0x88, 0, 0}, 0x1234, 0x5222, true},
        {"533A with its product",
         {0x53, 0x3A, 0x12, 0x34, 0, 0},
         {0xC0, 0, 0x66, 0x55, 0, 0},
         0x1234,
         0x6655,
         true},
        {"533A without", {0x53, 0x3A, 0x12, 0x34, 0, 0}, {0x00, 0, 0x66, 0x55, 0, 0}, 0x1234, 0x5333, true},
    };
    for (const auto &c : cases) {
        usb::sim::WriteMemory(0, c.block);
        if (!c.second.empty())
            usb::sim::WriteMemory(128, c.second);
        uint16_t vendor = 0, product = 0;
        key->GetVIDPID(&vendor, &product);
        EXPECT_EQ(vendor, c.vendor) << c.name;
        EXPECT_EQ(product, c.product) << c.name;
        // The second block costs another command, which only the chips that need it may cause.
        // What an earlier case left at 128 therefore does not matter to the others.
        std::vector<Command> expected = {ReadCommand(0, 0, 0, 6)};
        if (c.readsSecond)
            expected.push_back(ReadCommand(0, 0x80, 0, 6));
        EXPECT_EQ(Commands(), expected) << c.name;
    }
}

TEST_F(TransportTest, AChipWithoutItsFixedIdentifierIsNotIdentified) {
    SetNumber("AcceptedDevice1", 0x12340001);
    SetNumber("ControllerVendorId", 0x1234);
    SetNumber("ControllerProductId", 0x0001);
    ctl::OpenLog(0);
    // The block names chip 511A, whose product has to come from ChipProductId511A, which is not
    // set here. OpenKey() still finds the device, so the drive form's CheckDevice() does not need
    // the block; only GetVIDPID() fails.
    usb::sim::WriteMemory(0, {0x51, 0x1A, 0x12, 0x34, 0x00, 0x01});
    std::unique_ptr<ctl::USBKEY> key = OpenKey(Form::Drive);
    uint16_t vendor = 0, product = 0;
    EXPECT_THROW(key->GetVIDPID(&vendor, &product), ctl::USBKEYException);
    // Equal counts mean that no other error was logged.
    EXPECT_EQ(CountInLog("ERROR"), CountInLog("USBKEY::GetVIDPID() FAILED"));
    EXPECT_EQ(CountInLog("USBKEY::GetVIDPID() FAILED"), 1);
}

TEST_F(TransportTest, AFailedReadLooksForTheDeviceAndReadsOnceMore) {
    Configure();
    ctl::OpenLog(0);
    std::unique_ptr<ctl::USBKEY> key = OpenKey(Form::Drive);
    uint8_t sample[4];
    usb::sim::FailReads(1);
    key->ReadData(sample, 384, 4);
    const Command read = ReadCommand(0x01, 0x80, 0x00, 0x04);
    // The failed read is followed by a probe and, as that finds the device, by the same read
    // again. With two failures the second read is the last: the commands are the same, but the
    // call throws.
    EXPECT_EQ(Commands(), (std::vector<Command>{read, kProbe, read}));

    usb::sim::FailReads(2);
    EXPECT_THROW(key->ReadData(sample, 384, 4), ctl::USBKEYException);
    EXPECT_EQ(Commands(), (std::vector<Command>{read, kProbe, read}));
    // Only the read that failed twice is logged as an error; the one that recovered leaves none.
    EXPECT_EQ(CountInLog("ERROR ("), 1);
    EXPECT_EQ(CountInLog("USBKEY::ReadData() FAILED"), 1);

    // Unplugged, the search finds nothing and nothing is read again.
    usb::sim::SetPresent(false);
    EXPECT_THROW(key->ReadData(sample, 384, 4), ctl::USBKEYException);
    EXPECT_THROW(key->ReadData(sample, 0xFFFE, 4), ctl::USBKEYException) << "past the device's addresses";
}

TEST_F(TransportTest, AnotherHolderOfTheLockKeepsTheDeviceUntouched) {
    Configure();
    for (const Form form : {Form::Drive, Form::Hub}) {
        std::unique_ptr<ctl::USBKEY> key = OpenKey(form);
        // The lock is taken only after OpenKey(), which needs it to reach the device.
        sys::NamedLock *other = sys::CreateNamedLock(ctl::USBKEY::kLockName);
        ASSERT_NE(other, nullptr);
        ASSERT_EQ(sys::AcquireNamedLock(other, 0), sys::WaitResult::Signaled);
        const uint32_t start = m_Clock.Microseconds();
        uint8_t sample[4];
        EXPECT_THROW(key->ReadData(sample, 384, 4), ctl::USBKEYException);
        // The wait of five seconds passes on the fake clock, not in real time. The unsigned
        // difference stays right even if the counter wraps meanwhile.
        EXPECT_GE(m_Clock.Microseconds() - start, 5000000u) << "waited on the library's clock";
        EXPECT_LT(m_Clock.Microseconds() - start, 5100000u);
        if (form == Form::Drive) {
            EXPECT_FALSE(key->CheckDevice());
            uint16_t vendor, product;
            EXPECT_THROW(key->GetVIDPID(&vendor, &product), ctl::USBKEYException);
        }
        EXPECT_TRUE(usb::sim::TakeRequests().empty());

        // Destroying the lock also gives it up, and the same key can read again without a new
        // Init().
        sys::DestroyNamedLock(other);
        key->ReadData(sample, 384, 4);
        // One command in the drive form; in the hub form the opening request, one piece and the
        // closing request.
        EXPECT_EQ(usb::sim::TakeRequests().size(), form == Form::Drive ? 1u : 3u);
    }
}

TEST_F(TransportTest, SlowReadsAreLogged) {
    Configure();
    ctl::OpenLog(0);
    usb::sim::SetDriveAccess(true);
    ctl::MertolUSBKEY device;
    ASSERT_TRUE(device.Init());
    ASSERT_EQ(device.CheckPresence(), ctl::kControllerPresent);
    struct Slow {
        FakeClock *clock;
        uint32_t takes;
    } slow{&m_Clock, 0};
    // The hook moves the clock during the request, so the read seems to take that long. It is set
    // after CheckPresence(), whose own requests thus take no extra time.
    usb::sim::SetRequestHook(
        [](const usb::sim::Request &, void *context) {
            auto *s = static_cast<Slow *>(context);
            s->clock->Advance(s->takes);
        },
        &slow);
    uint8_t sample[4];
    // The time counts in whole milliseconds: 50999 us is 50 and not logged, 51000 is 51, and 70500
    // is cut to 70.
    for (uint32_t takes : {50999u, 51000u, 70500u}) {
        slow.takes = takes;
        EXPECT_TRUE(device.ReadSample(sample));
    }
    EXPECT_EQ(CountInLog("USBKEY::ReadData() took longer than 50ms to complete"), 2);
    EXPECT_EQ(CountInLog("USBKEY::ReadData() took longer than 50ms to complete (~51 ms)"), 1);
    EXPECT_EQ(CountInLog("USBKEY::ReadData() took longer than 50ms to complete (~70 ms)"), 1);
    // The hook points at a local variable and has to be removed before that goes out of scope.
    usb::sim::SetRequestHook(nullptr, nullptr);
}

TEST_F(TransportTest, InitFailsWithoutTheLock) {
    Configure();
    // A folder in the place of the lock's file keeps the lock from being created. Init() then
    // reports failure, and CheckDevice() returns false instead of throwing.
    std::filesystem::create_directory(sys::NamedLockPath(ctl::USBKEY::kLockName));
    EXPECT_EQ(ControllerOpen(), 0);
    ctl::USBKEY key;
    EXPECT_FALSE(key.Init());
    EXPECT_FALSE(key.CheckDevice());
}

// The reader over the simulated controller, in both forms.
TEST_F(TransportTest, TheReaderFollowsThePlug) {
    Configure();
    for (const Form form : {Form::Drive, Form::Hub}) {
        usb::sim::SetPresent(true);
        usb::sim::SetDriveAccess(form == Form::Drive);
        // Expected below as state bits 0x0201, y = 0x40 >> 2 = 16 and x = 0xFF >> 2 = 63.
        usb::sim::PushSample({0x01, 0x02, 0x40, 0xFF});
        ASSERT_EQ(ControllerOpen(), 1);
        ASSERT_EQ(ControllerSetNotifyWindow(m_Window), 1);
        std::vector<uint32_t> messages = TakeMessages();
        ASSERT_FALSE(messages.empty());
        // Only the first message is compared, because setting the window also reports the
        // cartridge.
        EXPECT_EQ(messages[0], WM_CONTROLLER_INSERTED);
        uint32_t state = 0;
        int32_t x = 0, y = 0;
        // The switches and the stick are separate words the reader stores in
        // turn: the sample is in once both show it.
        const bool arrived = WaitFor([&] {
            return ControllerGetState(&state, &x, &y) && (state & 0x0201u) == 0x0201u && x == 63 && y == 16;
        });
        ASSERT_TRUE(arrived) << "state " << state << ", stick " << x << ", " << y;

        usb::sim::SetPresent(false);
        ASSERT_TRUE(WaitFor([&] { return !ControllerGetState(&state, &x, &y); }));
        // Several checks later, the removal has still been posted once.
        const size_t sleeps = m_Clock.Sleeps().size();
        ASSERT_TRUE(WaitFor([&] { return m_Clock.Sleeps().size() > sleeps + 3; }));
        EXPECT_EQ(TakeMessages(), std::vector<uint32_t>{WM_CONTROLLER_REMOVED});

        usb::sim::SetPresent(true);
        ASSERT_TRUE(WaitFor([&] { return ControllerGetState(&state, &x, &y) == 1; }));
        EXPECT_EQ(TakeMessages(), std::vector<uint32_t>{WM_CONTROLLER_INSERTED});
        // The form is settled when the controller is opened, so it has to be closed before the
        // next round can use the other one.
        EXPECT_EQ(ControllerClose(), 1);
    }
}

} // namespace

// The drive form on Linux: SG_IO on the SCSI generic node of a USB device.
// A node is found and opened only through the USB device it belongs to, and
// it is checked again once open, so that a vendor command never reaches a
// disk that was not identified as the caller's device.

#include "platform/usb/usb_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <scsi/sg.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace usb::internal {

namespace {

std::string g_SysfsRoot = "/sys";

bool ReadSysfsText(const std::string &path, std::string &text) {
    FILE *file = fopen(path.c_str(), "re");
    if (!file)
        return false;
    char line[64] = {};
    const bool read = fgets(line, sizeof line, file) != nullptr;
    fclose(file);
    text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return read && !text.empty();
}

bool ReadSysfsHex(const std::string &path, uint16_t &value) {
    std::string text;
    if (!ReadSysfsText(path, text))
        return false;
    char *end = nullptr;
    const unsigned long number = strtoul(text.c_str(), &end, 16);
    if (*end || number > 0xFFFF)
        return false;
    value = uint16_t(number);
    return true;
}

// The identifiers of the USB device a SCSI generic node belongs to: the
// first folder above the node in sysfs that holds a USB device's ids.
bool UsbIdsOfNode(dev_t node, DeviceIds &ids) {
    const std::string link =
        g_SysfsRoot + "/dev/char/" + std::to_string(major(node)) + ":" + std::to_string(minor(node));
    char *resolved = realpath(link.c_str(), nullptr);
    if (!resolved)
        return false;
    std::string folder = resolved;
    free(resolved);
    // The node's own folder sits in the "scsi_generic" folder of its SCSI device.
    folder = folder.substr(0, folder.rfind('/'));
    const std::string kind = "/scsi_generic";
    if (folder.size() < kind.size() || folder.compare(folder.size() - kind.size(), kind.size(), kind) != 0)
        return false;
    const size_t top = g_SysfsRoot.size() + 8; // "/devices"
    while ((folder = folder.substr(0, folder.rfind('/'))).size() > top) {
        if (ReadSysfsHex(folder + "/idVendor", ids.vendor) &&
            ReadSysfsHex(folder + "/idProduct", ids.product))
            return access((folder + "/busnum").c_str(), F_OK) == 0;
    }
    return false;
}

bool ReadDeviceNumber(const std::string &name, dev_t &number) {
    std::string text;
    unsigned high = 0, low = 0;
    if (!ReadSysfsText(g_SysfsRoot + "/class/scsi_generic/" + name + "/dev", text) ||
        sscanf(text.c_str(), "%u:%u", &high, &low) != 2)
        return false;
    number = makedev(high, low);
    return true;
}

} // namespace

void SetSysfsRoot(const std::string &root) {
    g_SysfsRoot = root;
}

std::vector<DriveNode> SgFindDrives(DeviceIds ids) {
    std::vector<DriveNode> nodes;
    DIR *folder = opendir((g_SysfsRoot + "/class/scsi_generic").c_str());
    if (!folder)
        return nodes;
    while (dirent *entry = readdir(folder)) {
        const std::string name = entry->d_name;
        dev_t number;
        DeviceIds found;
        if (name.compare(0, 2, "sg") == 0 && ReadDeviceNumber(name, number) && UsbIdsOfNode(number, found) &&
            found == ids)
            nodes.push_back(DriveNode{"/dev/" + name, found});
    }
    closedir(folder);
    return nodes;
}

bool SgOpen(const DriveNode &node, Drive &drive) {
    const int fd = open(node.path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    DeviceIds ids;
    int version = 0;
    if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || !UsbIdsOfNode(info.st_rdev, ids) ||
        !(ids == node.ids) || ioctl(fd, SG_GET_VERSION_NUM, &version) != 0) {
        close(fd);
        return false;
    }
    drive.fd = fd;
    return true;
}

void SgClose(Drive &drive) {
    if (drive.fd >= 0)
        close(drive.fd);
    drive.fd = -1;
}

bool SgCommand(Drive &drive, const std::array<uint8_t, kCommandLength> &command, bool dataIn, uint8_t *data,
               uint32_t length) {
    uint8_t cdb[kCommandLength];
    std::copy(command.begin(), command.end(), cdb);
    uint8_t sense[kSenseLength] = {};
    sg_io_hdr_t header = {};
    header.interface_id = 'S';
    header.dxfer_direction = length == 0 ? SG_DXFER_NONE : dataIn ? SG_DXFER_FROM_DEV : SG_DXFER_TO_DEV;
    header.cmd_len = kCommandLength;
    header.mx_sb_len = kSenseLength;
    header.dxfer_len = length;
    header.dxferp = data;
    header.cmdp = cdb;
    header.sbp = sense;
    header.timeout = kTimeoutMs;
    return ioctl(drive.fd, SG_IO, &header) == 0 && header.status == 0 && header.host_status == 0 &&
           header.driver_status == 0;
}

} // namespace usb::internal

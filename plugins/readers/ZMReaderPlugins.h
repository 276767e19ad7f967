#pragma once
// The seven reader modules. Each offers the plug-in manager an information
// function that gives its records by index and a creation function that
// makes a new reader for an index (null when the module has none for it).
// The player registers 4, 3, 1, 1, 1, 1 and 3 records, in this order.
// Readers are destroyed only through ZMReader::Release.

#include "engine/core/ZMPluginManager.h"
#include "engine/core/ZMReader.h"

// "Zormanel Reader": compositions, objects, behavior graphs and players.
namespace ZormanelReader {
constexpr int ZM_PLUGIN_COUNT = 4;
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
// A composition reader for every index.
ZMReader *ZMGetReader(int iIndex);
} // namespace ZormanelReader

// "Image Reader": 0 BMP, 1 TGA, 2 PCX.
namespace ImageReader {
constexpr int ZM_PLUGIN_COUNT = 3;
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
ZMReader *ZMGetReader(int iIndex);
} // namespace ImageReader

// "Tiff Reader", "JPG Reader", "PNG Reader": one record each, given for
// every index; a reader for index 0 only.
namespace TiffReader {
constexpr int ZM_PLUGIN_COUNT = 1;
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
ZMReader *ZMGetReader(int iIndex);
} // namespace TiffReader

namespace JpgReader {
constexpr int ZM_PLUGIN_COUNT = 1;
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
ZMReader *ZMGetReader(int iIndex);
} // namespace JpgReader

namespace PngReader {
constexpr int ZM_PLUGIN_COUNT = 1;
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
ZMReader *ZMGetReader(int iIndex);
} // namespace PngReader

// "AVI Reader": its one record is refilled on every call; a movie reader
// for every index.
namespace AviReader {
constexpr int ZM_PLUGIN_COUNT = 1;
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
ZMReader *ZMGetReader(int iIndex);
} // namespace AviReader

// "Wav Reader": 0 wave files, 1 and 2 the reader of every other sound file
// (extension "*"; record 2 is filed under "Extensions"). The records are
// refilled on every call; index 0 makes the wave reader, any other the
// reader of other sound files, which reports record 1.
namespace WavReader {
constexpr int ZM_PLUGIN_COUNT = 3;
ZMPluginInfo *ZMGetPluginInfo(int iIndex);
ZMReader *ZMGetReader(int iIndex);
} // namespace WavReader

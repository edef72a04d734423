// The native build reads the Windows-style kit paths of the unit tests as the other native
// file readers do (host/nativepath.h).
#include "identity/kitfolderfiles.h"

#include "host/nativepath.h"

std::string KitFolderFiles::HostPath(const char* name) const { return NativePath(folder_ + name); }

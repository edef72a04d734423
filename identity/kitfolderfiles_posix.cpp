// The native build reads the Windows-style kit paths of the unit tests as the other native
// file readers do (host/nativepath.h). POSIX has no share modes: the files hashed stay open,
// but nothing stops another process from renaming them or their folder.
#include "identity/kitfolderfiles.h"

#include "host/nativepath.h"

std::string KitFolderFiles::HostPath(const char* name) const { return NativePath(folder_ + name); }

void KitFolderFiles::HoldFolder() {}

KitFolderFiles::~KitFolderFiles() {}

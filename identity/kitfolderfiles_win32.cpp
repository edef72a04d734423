#include "identity/kitfolderfiles.h"

std::string KitFolderFiles::HostPath(const char* name) const { return folder_ + name; }

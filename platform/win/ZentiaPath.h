#pragma once
// Where the module's files live. The original kept them under C:\Zentia; here that folder
// is ZentiaHome(), and Windows paths into it are mapped onto the real files.

#include <QString>

namespace win {

// The Zentia folder: $ZENTIA_HOME, else $XDG_DATA_HOME/zentia, else
// ~/.local/share/zentia. Read at every call.
QString ZentiaHome();

// Maps a Windows path to a local one. "C:\Zentia\..." (any letter case, "\" or "/")
// becomes ZentiaHome() plus the rest, each piece matched against the disk without regard
// to letter case (the exact spelling wins; among several case variants, the first in
// sorted order); pieces not on disk keep their spelling. "." and ".." are resolved
// lexically and never leave ZentiaHome(). Any other path only has "\" turned into "/".
QString MapPath(const QString& path);

// The user's home folder ($HOME), where the original used USERPROFILE.
QString HomeFolder();

// The user's desktop folder (the XDG desktop).
QString DesktopFolder();

}  // namespace win

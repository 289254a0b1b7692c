#pragma once
// Replacing a file as a whole: the new content is written to a hidden temporary file beside it
// and moved over it only once it is complete, so that a failed write leaves the old file whole
// and no half-written file is ever seen under the name.

#include <QString>
#include <functional>

namespace kit {

// Calls `write` with the path of a new temporary file in `path`'s folder (created when
// missing), then moves that file over `path`; the temporary file is removed when `write`
// raises. rtl::EInOutError "<failure><path>" (with the system's reason when there is one) when
// the folder or the files cannot be made.
void ReplaceFile(const QString& path, const QString& failure,
                 const std::function<void(const QString& temporary)>& write);

}  // namespace kit

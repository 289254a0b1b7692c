/*
 * Turns a Windows library name into a shared-object name, loads it through the dynamic linker and
 * looks up symbols in it. Both loaders check the name, convert it and end in the same dlopen step.
 * Each load or symbol lookup overwrites one per-thread error text, so LastLibraryError must be
 * read on the same thread before the next such call.
 */
#include "platform/win/Library.h"

#include <dlfcn.h>
#include <link.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace win {

namespace {

thread_local QString lastError;

// dlerror hands out its text once and then forgets it, so each failure is fetched a single time
// and copied into a QString at once.
QString takeDlError() {
  const char* text = dlerror();
  return text ? QString::fromLocal8Bit(text) : QString();
}

bool hasSharedObjectEnding(const QString& name) {
  if (name.endsWith(QStringLiteral(".so"))) return true;
  // Versioned names: "libz.so.1", "libfoo.so.1.2".
  const qsizetype at = name.lastIndexOf(QStringLiteral(".so."));
  if (at < 0) return false;
  // The four characters of ".so." are skipped: "libz.so.1" leaves "1" and passes, while
  // "libz.so.bak" leaves "bak" and fails at the "b".
  for (QChar c : name.mid(at + 4))
    if (!c.isDigit() && c != u'.') return false;
  return true;
}

void* open(const QString& file) {
  void* handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
  lastError = handle ? QString() : takeDlError();
  return handle;
}

int collect(dl_phdr_info* info, size_t, void* data) {
  auto* paths = static_cast<QStringList*>(data);
  if (!info->dlpi_name || !*info->dlpi_name) return 0;  // the program itself
  const QFileInfo file(QFile::decodeName(info->dlpi_name));
  // Objects without a file (the kernel's vDSO) are left out.
  if (!file.exists()) return 0;
  const QString path = file.absoluteFilePath();
  // A path met twice keeps its first place, which preserves the order of the walk.
  if (!paths->contains(path)) paths->append(path);
  return 0;
}

}  // namespace

QString SharedObjectName(const QString& name) {
  if (hasSharedObjectEnding(name)) return name;
  QString file = name;
  if (file.endsWith(QStringLiteral(".dll"), Qt::CaseInsensitive)) file.chop(4);
  file += QStringLiteral(".so");
  // The prefix test is case-sensitive and looks at letters only: "library.dll" becomes
  // "library.so", while "LibA.dll" becomes "libLibA.so".
  if (!file.startsWith(QStringLiteral("lib"))) file.prepend(QStringLiteral("lib"));
  return file;
}

namespace {

// A library name holds no folder: where it is loaded from is the loader's choice.
bool ValidName(const QString& name) {
  if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QChar(0))) {
    lastError = QStringLiteral("Nombre de biblioteca no válido: ") + name;
    return false;
  }
  return true;
}

}  // namespace

void* LoadLibrary(const QString& name) {
  if (!ValidName(name)) return nullptr;
  const QString file = SharedObjectName(name);
  const QString beside = ModuleDirectory() + u'/' + file;
  // The copy beside the module wins; if it is there but broken, that is the error.
  if (QFileInfo(beside).isFile()) return open(beside);
  // A bare file name, with no slash in it, makes dlopen search the linker's usual path.
  return open(file);
}

void* LoadLibraryIn(const QString& folder, const QString& name) {
  if (!ValidName(name)) return nullptr;
  // The absolute path contains a slash, so dlopen opens exactly that file and does not search
  // elsewhere.
  return open(QDir(folder).absoluteFilePath(SharedObjectName(name)));
}

void* GetProcAddress(void* handle, const char* symbol) {
  if (!handle || !symbol) {
    lastError = QStringLiteral("Biblioteca o símbolo nulo");
    return nullptr;
  }
  // Drops any error left by an earlier call, so that a text fetched after dlsym belongs to this
  // lookup.
  dlerror();
  void* address = dlsym(handle, symbol);
  lastError = address ? QString() : takeDlError();
  return address;
}

QString LastLibraryError() { return lastError; }

QString ModuleDirectory() {
  Dl_info info{};
  link_map* map = nullptr;
  // The address of this very function identifies the object that holds it. The main program has an
  // empty name in the link map and so falls through to /proc/self/exe.
  if (dladdr1(reinterpret_cast<void*>(&ModuleDirectory), &info, reinterpret_cast<void**>(&map),
              RTLD_DL_LINKMAP) != 0 &&
      map && map->l_name && *map->l_name) {
    return QFileInfo(QFile::decodeName(map->l_name)).canonicalPath();
  }
  // This code is in the program itself.
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QStringList LoadedLibraries() {
  QStringList paths;
  dl_iterate_phdr(&collect, &paths);
  return paths;
}

}  // namespace win

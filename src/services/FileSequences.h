#pragma once
// Free names for generated files, and whether a file is in use.
//
// File names may be Windows paths into C:\Zentia (mapped to ZENTIA_HOME for every test on
// disk) or local paths; the names returned keep the spelling they were given. Names are
// tested, not reserved: a file someone creates between the test and the caller's use is not
// noticed.
//
// "In use" on this system: the file exists and either cannot be opened for reading and
// writing, or another open file holds a lock on it: an exclusive flock() lock, or a
// POSIX record lock (fcntl) of another process. Programs that keep a file open without a
// lock are not noticed, as the file system gives no way to see them.

#include <QString>

namespace services {

// Whether another program holds `pStFileName` (false for a file that does not exist).
bool ArchivoenUso(const QString& pStFileName);

// A numbered name for `pStFileName`: folder + base name + "_" + a number of at least three
// digits + extension ("informe.txt" gives "informe_001.txt", then "informe_002.txt" ...).
// The first number whose file does not exist is returned; with `pBoUseExist`, an existing
// numbered copy that is not in use is returned instead (the earliest one). The base name is
// the name before the first occurrence of the extension; a name without extension keeps the
// whole name as its base.
QString GenerarSecuenciaArchivo(const QString& pStFileName, bool pBoUseExist);

// A name with a random suffix: `pStFileName` + three digits from "000" to "099" + "." +
// `pStFileExt`, whose file does not exist or can be opened for writing and is not in use,
// in `pStArchivoError`. The numbers are tried in an order drawn from the clock, each once;
// when all hundred names are taken it raises rtl::Exception "No hay un nombre de archivo
// disponible para <name>: los 100 nombres posibles están en uso.".
void GenerarSecuenciaArchivo(const QString& pStFileName, const QString& pStFileExt,
                             QString& pStArchivoError);

}  // namespace services

#pragma once
// TIniFile: the module's initialisation files (C:\Zentia\...\*.ini).
//
// The file is kept as it is on disk, line by line: reads see the file as it is now, and a
// write changes only the line it is about, leaving every other line, comment, blank
// line, duplicate, line ending and the encoding byte for byte as they were.
//
// Line endings: a line ends at CR LF, at LF, or at a CR on its own, as Windows' own readers
// take them; so a CR never belongs to a name or a value, and "k=a<CR>b" is the key "k"
// with the value "a" followed by the line "b". Each line keeps its own ending on write;
// a line the write adds gets the ending most lines of the file have (CR alone in a file
// written that way; the first of them on a tie), or LF in a file without any.
//
// Section and key names match without regard to letter case; names and values are
// trimmed of blanks, and a value in a matching pair of double quotes loses them on read.
// A read finds the first matching key of the first matching section. Lines starting
// with ";" are comments. A line without "=" inside a section is a key with an empty value.
//
// Any bytes read as some sections and keys: there is no malformed file, only lines that
// are no key (they are kept as they stand).
//
// Encoding: UTF-8 when the bytes are valid UTF-8 (a BOM is dropped on read and kept on
// write), otherwise Windows-1252; writes use the encoding read, new files UTF-8.

#include <QString>
#include <QStringList>
#include <memory>

namespace win {

// How TIniFile takes its file name.
enum class IniPath {
  Mapped,  // a Windows path, mapped through MapPath()
  Native,  // a local path, used as given
};

class TIniFile {
 public:
  // The file `fileName`; it need not exist yet (a missing file reads as empty).
  explicit TIniFile(const QString& fileName, IniPath kind = IniPath::Mapped);
  ~TIniFile();
  TIniFile(TIniFile&&) noexcept;
  TIniFile& operator=(TIniFile&&) noexcept;
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  // The local path of the file.
  QString FileName() const;

  // The value of `key` in `section`, or `defaultValue` when there is no such key.
  QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
  // The value as a decimal (or "$"/"0x" hexadecimal) integer; `defaultValue` when absent
  // or not a number.
  int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
  // The value as a flag: "1"/"0" (any integer: non-zero is true) or "true"/"false" in any
  // letter case; `defaultValue` when absent or anything else.
  bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

  // The key names of `section` in file order, duplicates kept.
  QStringList ReadSection(const QString& section) const;
  // The lines of `section` as "key=value" in file order, duplicates kept; a line without
  // "=" comes back as it stands (trimmed).
  QStringList ReadSectionValues(const QString& section) const;
  // The section names in file order, each once.
  QStringList ReadSections() const;
  // Whether the file has `section`.
  bool SectionExists(const QString& section) const;
  // Whether `section` has `key`.
  bool ValueExists(const QString& section, const QString& key) const;

  // Sets `key` in `section` to `value`: the key's line is replaced in place, or the key is
  // appended at the end of its section, or a new section is appended at the end of the
  // file. Line breaks in the arguments become blanks; a value with blanks at its ends, or
  // enclosed in double quotes, is written inside double quotes so that it reads back the
  // same. Raises rtl::EInOutError when the file cannot be written.
  void WriteString(const QString& section, const QString& key, const QString& value);
  // Writes `value` in decimal.
  void WriteInteger(const QString& section, const QString& key, int value);
  // Writes "1" or "0".
  void WriteBool(const QString& section, const QString& key, bool value);
  // Removes `key` (every line of it) from the first `section` of that name.
  void DeleteKey(const QString& section, const QString& key);
  // Removes `section` (every section of that name) with all its lines.
  void EraseSection(const QString& section);
  // Appends an empty `section` at the end of the file unless it already exists.
  void AddSection(const QString& section);

 private:
  struct Content;
  // The file as it is on disk now (re-read when it changed).
  const Content& current() const;
  // Writes `content` back to the file and keeps it as the current content.
  void store(Content& content);

  QString path_;
  mutable std::unique_ptr<Content> content_;
};

}  // namespace win

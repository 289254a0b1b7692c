/*
 * Reads and edits an INI file while leaving the bytes of untouched lines as they were. Reads and
 * writes first go through current(), which rereads the file and parses it again only if it
 * changed, so edits made by other programs are seen on the next call. Content keeps the file as a
 * list of lines, each with its raw bytes and the fields parsed from them. A write changes that
 * list and hands it to store(), which replaces the file as a whole or raises EInOutError. Section
 * and key names match without regard to case.
 */
#include "platform/win/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/win/ZentiaPath.h"

namespace win {

namespace {

// Kept apart from the lines: parse() strips it, so that a section header on the first line still
// starts with "[", and bytes() puts it back.
const QByteArray kBom("\xEF\xBB\xBF");

// parse() picks one per file, and new text is encoded the same way, so a file does not end up with
// mixed encodings. A missing or empty file counts as Utf8.
enum class Encoding { Utf8, Utf8Bom, Windows1252 };
enum class Kind { Blank, Comment, Section, Key };

// Only raw and eol are written back. The other fields come from raw through classify(), which must
// run again whenever raw changes.
struct Line {
  QByteArray raw;  // the bytes of the line, without its line ending
  QByteArray eol;  // "\r\n", "\n", or empty on a last line without one
  Kind kind = Kind::Blank;
  QString text;   // the decoded line, trimmed
  QString name;   // section or key name
  QString value;  // a key's value as read
};

QString decode(const QByteArray& bytes, Encoding encoding) {
  if (encoding != Encoding::Windows1252) return QString::fromUtf8(bytes);
  QStringDecoder decoder("windows-1252");
  if (decoder.isValid()) return decoder.decode(bytes);
  // Used when Qt has no windows-1252 converter. Latin-1 differs from it only for the bytes 0x80 to
  // 0x9F, and encode() falls back the same way, so those bytes still survive a round trip.
  return QString::fromLatin1(bytes);
}

QByteArray encode(const QString& text, Encoding encoding) {
  if (encoding != Encoding::Windows1252) return text.toUtf8();
  QStringEncoder encoder("windows-1252");
  if (!encoder.isValid()) return text.toLatin1();
  QByteArray bytes = encoder.encode(text);
  // One byte per character: a character the code page lacks comes out as SUB (0x1A);
  // make it the "?" that Windows writes.
  const QList<uint> chars = text.toUcs4();
  // toUcs4 counts a surrogate pair as one character, to line up with one output byte. If the
  // counts still differ, positions cannot be matched and the bytes stay as encoded. A real 0x1A in
  // the text is kept.
  if (bytes.size() == chars.size())
    for (qsizetype i = 0; i < bytes.size(); ++i)
      if (bytes.at(i) == '\x1A' && chars.at(i) != 0x1A) bytes[i] = '?';
  return bytes;
}

bool isValidUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The QString is needed although its text is not: decode() returns a proxy that converts only
  // when turned into a string, and hasError() reports on that conversion.
  const QString ignored = decoder.decode(bytes);
  return !decoder.hasError();
}

// Takes off one outer pair only, so the quotes that valueText adds come off again and inner ones
// stay. The size test leaves a lone quote mark as it is.
QString unquote(const QString& value) {
  if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
    return value.mid(1, value.size() - 2);
  return value;
}

void classify(Line& line, Encoding encoding) {
  line.text = decode(line.raw, encoding).trimmed();
  line.name.clear();
  line.value.clear();
  // The order of the tests decides: a line starting with "[" but lacking "]" falls through to Key.
  // There are no trailing comments, so in "a=1 ;x" the value is "1 ;x".
  if (line.text.isEmpty()) {
    line.kind = Kind::Blank;
  } else if (line.text.startsWith(u';')) {
    line.kind = Kind::Comment;
  } else if (line.text.startsWith(u'[') && line.text.contains(u']')) {
    line.kind = Kind::Section;
    // For "[Main]" the "]" is at index 5, so 4 characters are taken from index 1. Text after the
    // first "]" is ignored.
    line.name = line.text.mid(1, line.text.indexOf(u']') - 1).trimmed();
  } else {
    line.kind = Kind::Key;
    const qsizetype eq = line.text.indexOf(u'=');
    // A line without "=" is a key whose name is the whole text and whose value is empty.
    if (eq < 0) {
      line.name = line.text;
    } else {
      line.name = line.text.left(eq).trimmed();
      line.value = unquote(line.text.mid(eq + 1).trimmed());
    }
  }
}

// A name as the file can hold it: line breaks would split the line.
QString oneLine(QString text) {
  text.replace(u'\r', u' ').replace(u'\n', u' ');
  return text;
}

// A value as written: quoted when reading would otherwise change it.
QString valueText(const QString& value) {
  const QString text = oneLine(value);
  // The text "x" with its own quotes is written with a second pair around it, since unquote()
  // would otherwise strip the only one. Outer blanks need quotes because classify() trims the
  // value.
  const bool quoted = text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"');
  if (quoted || text != text.trimmed()) return u'"' + text + u'"';
  return text;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

[[noreturn]] void failWrite(const QString& path) {
  throw rtl::EInOutError(QStringLiteral("No se pudo escribir en el archivo ") + path);
}

}  // namespace

struct TIniFile::Content {
  bool loaded = false;
  bool unreadable = false;  // the file is there but could not be read
  QByteArray onDisk;        // the bytes last read or written
  Encoding encoding = Encoding::Utf8;
  std::vector<Line> lines;

  // [header, end) of the first section named `name`; header == npos when there is none.
  struct Range {
    // Line indexes, valid only until a line is inserted or erased.
    std::size_t header, end;
  };
  static constexpr std::size_t npos = std::size_t(-1);

  // Keys before the first section header belong to no range and are not found. With the lines
  // "[A]", "k=1", a blank and "[B]", looking for "a" gives {0, 3}.
  Range find(const QString& name, std::size_t from = 0) const {
    for (std::size_t i = from; i < lines.size(); ++i) {
      if (lines[i].kind != Kind::Section || !sameName(lines[i].name, name)) continue;
      std::size_t end = i + 1;
      while (end < lines.size() && lines[end].kind != Kind::Section) ++end;
      return {i, end};
    }
    return {npos, npos};
  }

  // The first line of `key` in the range, or npos.
  std::size_t findKey(Range range, const QString& key) const {
    // Lets callers pass the result of find() straight in without checking it.
    if (range.header == npos) return npos;
    for (std::size_t i = range.header + 1; i < range.end; ++i)
      if (lines[i].kind == Kind::Key && sameName(lines[i].name, key)) return i;
    return npos;
  }

  // The line ending new lines get: the one most lines of the file have (on a tie, the one
  // that comes first), LF in a file without any.
  QByteArray lineEnding() const {
    std::vector<std::pair<QByteArray, int>> counts;
    for (const Line& line : lines) {
      if (line.eol.isEmpty()) continue;
      auto it = std::find_if(counts.begin(), counts.end(),
                             [&line](const auto& count) { return count.first == line.eol; });
      if (it == counts.end())
        counts.emplace_back(line.eol, 1);
      else
        ++it->second;
    }
    if (counts.empty()) return QByteArrayLiteral("\n");
    // max_element keeps the first of equal counts.
    return std::max_element(counts.begin(), counts.end(),
                            [](const auto& a, const auto& b) { return a.second < b.second; })
        ->first;
  }

  // Classifies the encoded bytes rather than `text`, so the parsed fields match what the file will
  // hold, including a "?" put in for a character the encoding lacks.
  Line makeLine(const QString& text) const {
    Line line;
    line.raw = encode(text, encoding);
    line.eol = lineEnding();
    classify(line, encoding);
    return line;
  }

  // Inserts `line` before index `at`, giving the line before it an ending if it had none.
  void insert(std::size_t at, Line line) {
    if (at > 0 && lines[at - 1].eol.isEmpty()) lines[at - 1].eol = lineEnding();
    lines.insert(lines.begin() + std::ptrdiff_t(at), std::move(line));
  }

  void appendSection(const QString& name) {
    // Sets the new section off by one blank line, unless the file is empty or already ends in a
    // blank line.
    if (!lines.empty() && lines.back().kind != Kind::Blank) insert(lines.size(), makeLine({}));
    insert(lines.size(), makeLine(u'[' + name + u']'));
  }

  // Brings the content up to the file on disk; parses again only when the bytes changed.
  void refresh(const QString& path) {
    QFile file(path);
    QByteArray bytes;
    bool readable = true;
    // A missing file is not an error: it reads as empty and stays writable, so the first store()
    // creates it. A file that exists but does not open is marked unreadable, and its content is
    // then empty too.
    if (file.exists()) {
      readable = file.open(QIODevice::ReadOnly);
      if (readable) bytes = file.readAll();
    }
    // After a failed read onDisk is empty. Without the `unreadable` test, a file that has become
    // readable but is empty would match it and stay marked unreadable.
    if (loaded && readable && !unreadable && bytes == onDisk) return;
    loaded = true;
    unreadable = !readable;
    parse(bytes);
  }

  void parse(QByteArray bytes) {
    onDisk = bytes;
    encoding = Encoding::Utf8;
    lines.clear();
    if (bytes.startsWith(kBom)) {
      encoding = Encoding::Utf8Bom;
      bytes.remove(0, kBom.size());
    } else if (!isValidUtf8(bytes)) {
      encoding = Encoding::Windows1252;
    }
    // A line ends at CR LF, at LF, or at a CR on its own.
    qsizetype start = 0;
    // For "a=1", CR LF, "b", the first line ends at 3, takes a 2-byte ending and moves start to 5;
    // "b" then gets an empty eol. An ending at the very end of the file adds no extra blank line.
    while (start < bytes.size()) {
      qsizetype end = start;
      while (end < bytes.size() && bytes.at(end) != '\n' && bytes.at(end) != '\r') ++end;
      Line line;
      line.raw = bytes.mid(start, end - start);
      if (end < bytes.size()) {
        const bool crlf =
            bytes.at(end) == '\r' && end + 1 < bytes.size() && bytes.at(end + 1) == '\n';
        line.eol = bytes.mid(end, crlf ? 2 : 1);
      }
      start = end + line.eol.size();
      classify(line, encoding);
      lines.push_back(std::move(line));
    }
  }

  // The inverse of parse(): with no line changed it gives back the bytes that were read.
  QByteArray bytes() const {
    QByteArray out;
    if (encoding == Encoding::Utf8Bom) out += kBom;
    for (const Line& line : lines) out += line.raw + line.eol;
    return out;
  }
};

// Only settles the path; the file is first read by the call that needs it.
TIniFile::TIniFile(const QString& fileName, IniPath kind)
    : path_(kind == IniPath::Mapped ? MapPath(fileName) : fileName) {}

// Defaulted here, where Content is a complete type, because the owning pointer needs the full type
// to delete it.
TIniFile::~TIniFile() = default;
TIniFile::TIniFile(TIniFile&&) noexcept = default;
TIniFile& TIniFile::operator=(TIniFile&&) noexcept = default;

QString TIniFile::FileName() const { return path_; }

// Changes content_ although const. The reference returned, and ranges taken from it, hold only
// until the next call refreshes the content.
const TIniFile::Content& TIniFile::current() const {
  if (!content_) content_ = std::make_unique<Content>();
  content_->refresh(path_);
  return *content_;
}

void TIniFile::store(Content& content) {
  // Never replace a file whose lines we could not read: they would be lost.
  if (content.unreadable) failWrite(path_);
  const QString folder = QFileInfo(path_).absolutePath();
  QDir().mkpath(folder);
  // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failure
  // before that leaves the old file whole.
  QSaveFile file(path_);
  const QByteArray bytes = content.bytes();
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    // Drops the edit that did not reach the disk, so the next call loads the file afresh. This
    // destroys `content`, which must not be touched afterwards.
    content_.reset();
    failWrite(path_);
  }
  // Lets the next refresh() see matching bytes and skip parsing.
  content.onDisk = bytes;
}

QString TIniFile::ReadString(const QString& section, const QString& key,
                             const QString& defaultValue) const {
  const Content& c = current();
  const std::size_t at = c.findKey(c.find(section.trimmed()), key.trimmed());
  // The default stands for a missing key only; a key with an empty value gives an empty string.
  return at == Content::npos ? defaultValue : c.lines[at].value;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
  const QString text = ReadString(section, key, QString()).trimmed();
  bool ok = false;
  int value = 0;
  // "$FF" and "0xFF" both give 255. Hex is read as unsigned and then cast, so "$FFFFFFFF" gives -1
  // instead of failing. Missing, malformed or out-of-range text gives the default.
  if (text.startsWith(u'$'))
    value = int(text.mid(1).toUInt(&ok, 16));
  else if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
    value = int(text.mid(2).toUInt(&ok, 16));
  else
    value = text.toInt(&ok, 10);
  return ok ? value : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
  const QString text = ReadString(section, key, QString()).trimmed();
  if (text.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0) return true;
  if (text.compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0) return false;
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  // The "1" and "0" that WriteBool writes are read here. Hex is not accepted, so "$1" gives the
  // default, as does any other word.
  return ok ? value != 0 : defaultValue;
}

// Keeps file order and repeated keys, and covers only the first section of that name.
QStringList TIniFile::ReadSection(const QString& section) const {
  const Content& c = current();
  const auto range = c.find(section.trimmed());
  QStringList keys;
  if (range.header == Content::npos) return keys;
  for (std::size_t i = range.header + 1; i < range.end; ++i)
    if (c.lines[i].kind == Kind::Key) keys.append(c.lines[i].name);
  return keys;
}

QStringList TIniFile::ReadSectionValues(const QString& section) const {
  const Content& c = current();
  const auto range = c.find(section.trimmed());
  QStringList values;
  if (range.header == Content::npos) return values;
  for (std::size_t i = range.header + 1; i < range.end; ++i) {
    const Line& line = c.lines[i];
    if (line.kind != Kind::Key) continue;
    // Lines with "=" are rebuilt from the parsed parts, so blanks around the "=" and outer quotes
    // disappear.
    values.append(line.text.contains(u'=') ? line.name + u'=' + line.value : line.text);
  }
  return values;
}

// A repeated section is listed once, in the spelling of its first header.
QStringList TIniFile::ReadSections() const {
  QStringList names;
  for (const Line& line : current().lines)
    if (line.kind == Kind::Section && !names.contains(line.name, Qt::CaseInsensitive))
      names.append(line.name);
  return names;
}

bool TIniFile::SectionExists(const QString& section) const {
  return current().find(section.trimmed()).header != Content::npos;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
  const Content& c = current();
  return c.findKey(c.find(section.trimmed()), key.trimmed()) != Content::npos;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  // Called for its refresh; the edit then goes through content_, since current() returns a const
  // reference.
  current();
  Content& c = *content_;
  const QString sectionName = oneLine(section).trimmed();
  const QString keyName = oneLine(key).trimmed();
  const QString text = valueText(value);
  auto range = c.find(sectionName);
  if (range.header == Content::npos) {
    c.appendSection(sectionName);
    c.insert(c.lines.size(), c.makeLine(keyName + u'=' + text));
    store(c);
    return;
  }
  const std::size_t at = c.findKey(range, keyName);
  if (at != Content::npos) {
    // Keep the line up to the "=" and the blanks after it; only the value changes.
    Line& line = c.lines[at];
    QByteArray raw;
    // Works on raw bytes to leave the key's part untouched. "=" is a single byte in both encodings
    // and cannot occur inside a longer UTF-8 sequence.
    const qsizetype eq = line.raw.indexOf('=');
    if (eq < 0) {
      raw = line.raw;
      while (!raw.isEmpty() && (raw.endsWith(' ') || raw.endsWith('\t'))) raw.chop(1);
      raw += '=';
    } else {
      qsizetype valueStart = eq + 1;
      while (valueStart < line.raw.size() &&
             (line.raw.at(valueStart) == ' ' || line.raw.at(valueStart) == '\t'))
        ++valueStart;
      raw = line.raw.left(valueStart);
    }
    raw += encode(text, c.encoding);
    // An unchanged value does not rewrite the file.
    if (raw == line.raw) return;
    line.raw = raw;
    // Needed because store() updates onDisk: the next refresh() will not parse again, and a stale
    // value would be read.
    classify(line, c.encoding);
    store(c);
    return;
  }
  // After the last line of the section that is not blank.
  std::size_t last = range.header;
  // Keeps the blank lines before the next section after the new key. With the header at 0, "a=1"
  // at 1 and a blank at 2, `last` is 1 and the key goes in at 2; in a section without other lines
  // it follows the header.
  for (std::size_t i = range.header + 1; i < range.end; ++i)
    if (c.lines[i].kind != Kind::Blank) last = i;
  c.insert(last + 1, c.makeLine(keyName + u'=' + text));
  store(c);
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::DeleteKey(const QString& section, const QString& key) {
  current();
  Content& c = *content_;
  const auto range = c.find(section.trimmed());
  if (range.header == Content::npos) return;
  const QString keyName = key.trimmed();
  bool changed = false;
  // Runs from the last line down to the one after the header, so an erase does not shift lines
  // still to be visited. Repeats of the key go too; otherwise the next one would become its value.
  for (std::size_t i = range.end; i-- > range.header + 1;) {
    if (c.lines[i].kind == Kind::Key && sameName(c.lines[i].name, keyName)) {
      c.lines.erase(c.lines.begin() + std::ptrdiff_t(i));
      changed = true;
    }
  }
  if (changed) store(c);
}

void TIniFile::EraseSection(const QString& section) {
  current();
  Content& c = *content_;
  const QString name = section.trimmed();
  bool changed = false;
  // Searches again after each erase because the indexes have shifted. Repeated sections of that
  // name all go, with their comments and blank lines.
  for (auto range = c.find(name); range.header != Content::npos; range = c.find(name)) {
    c.lines.erase(c.lines.begin() + std::ptrdiff_t(range.header),
                  c.lines.begin() + std::ptrdiff_t(range.end));
    changed = true;
  }
  if (changed) store(c);
}

void TIniFile::AddSection(const QString& section) {
  current();
  Content& c = *content_;
  const QString name = oneLine(section).trimmed();
  // An existing section means no change and no write.
  if (c.find(name).header != Content::npos) return;
  c.appendSection(name);
  store(c);
}

}  // namespace win

/*
 * Runs the remote methods that keep notes, attachments and dataset changes in three tables.
 * CallKitStore looks the requested name up in kMethods and hands the handler found there the
 * executor, the session and the input array. A handler first turns the input into checked values
 * (rights, companies, names, lengths) and then reads or writes with bound parameters. A Refusal
 * thrown by a handler becomes result 1 with its reason, and a normal return becomes result 0 with
 * the output. Adding a note or an attachment goes through InTransaction, so that choosing its
 * number and storing the row belong to one transaction.
 */
#include "server/KitStores.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "server/BindValues.h"
#include "server/CommaText.h"
#include "server/Executor.h"

namespace server {

namespace {

using protocol::CallRequest;
using protocol::CallResponse;
using protocol::FieldType;

// A refusal: result 1 and its reason.
struct Refusal {
  QString reason;
};

// An index past the end gives an invalid QVariant instead of an out-of-range read, so a short
// input array reaches the callers' own checks.
QVariant Arg(const QVariantList& input, int index) {
  return index < input.size() ? input[index] : QVariant();
}

// A whole number from the input, or a refusal naming `what`.
qint64 Number(const QVariantList& input, int index, QStringView what) {
  const QVariant v = Arg(input, index);
  bool ok = false;
  // A null leaves `ok` false and is refused like a text that is no number; it does not count as 0,
  // which NotasGuardar would take as a request for a new note.
  const qint64 n = IsNullValue(v) ? 0 : v.toLongLong(&ok);
  if (!ok) throw Refusal{QStringLiteral("Se esperaba un número en %1.").arg(what)};
  return n;
}

QString Text(const QVariantList& input, int index) {
  const QVariant v = Arg(input, index);
  return IsNullValue(v) ? QString() : v.toString();
}

// A text that must fit `size` characters.
QString Bounded(const QString& text, int size, QStringView what) {
  // The size counts UTF-16 units, and a text of exactly `size` units passes. The text is refused
  // rather than cut, because a shortened key would name another record.
  if (text.size() > size) {
    throw Refusal{QStringLiteral("El valor de %1 supera los %2 caracteres.")
                      .arg(what)
                      .arg(size)};
  }
  return text;
}

// Accepts ASCII letters, digits and underscores, with no digit in front: "COD_EMPR" passes, while
// "1A", "A B" and an empty text do not. Names that pass hold no comma, quote or blank that could
// blur the comma text built from them.
bool IsName(const QString& name) {
  if (name.isEmpty()) return false;
  for (QChar c : name) {
    if (!(c == u'_' || c.isDigit() || (c.isLetter() && c.unicode() < 128))) return false;
  }
  return !name[0].isDigit();
}

// The values that identify a record as texts: dates in ISO form, numbers in full, NULL as
// an empty text, trailing blanks of fixed-length texts dropped.
QStringList ValueTexts(const QVariant& values) {
  // An empty array is refused too, since a record without identifying values would give every such
  // request the same key.
  if (values.typeId() != QMetaType::QVariantList || values.toList().isEmpty()) {
    throw Refusal{QStringLiteral("Los valores del registro deben venir en un arreglo no vacío.")};
  }
  QStringList texts;
  for (const QVariant& v : values.toList()) {
    QString text;
    if (!IsNullValue(v)) {
      try {
        text = TextValue(v).toString();
      } catch (const rtl::EConvertError& e) {
        // A value that cannot be written as text is the caller's input error, so it leaves as a
        // refusal with the converter's own message.
        throw Refusal{e.Message()};
      }
    }
    while (text.endsWith(u' ')) text.chop(1);
    // One text is appended per value, also for a null, so positions keep matching the field names.
    // With trailing blanks gone, "A1  " and "A1" lead to the same stored key.
    texts.append(text);
  }
  return texts;
}

const QString kNoCompany = QStringLiteral("El usuario no tiene acceso a la empresa del registro.");

// The company a record names (`value`, a text or a number), which must be one of
// `companies`.
int CheckedCompany(const QVariant& value, const QList<int>& companies) {
  bool ok = false;
  // Going through text lets a number 3 and a padded "3 " both give company 3. A text that is no
  // whole number gets the same refusal as a company outside the list.
  const int company = value.toString().trimmed().toInt(&ok);
  if (!ok || !companies.contains(company)) throw Refusal{kNoCompany};
  return company;
}

// A record named by field names and their values, as the notes keep it.
struct RecordKey {
  QString fields;   // the names as one comma text, upper-case
  QString values;   // the values as one comma text
  int company = 0;  // the value of COD_EMPR among them; 0 without one
};

// Reads the field names and values at `index` and `index + 1` of the input; a COD_EMPR
// among them must be one of `companies`.
RecordKey ReadRecordKey(const QVariantList& input, int index, const QList<int>& companies) {
  const QVariant names = Arg(input, index);
  const QStringList values = ValueTexts(Arg(input, index + 1));
  // The counts must agree before the loop below, which indexes `values` by the position of each
  // name.
  if (names.typeId() != QMetaType::QVariantList || names.toList().size() != values.size()) {
    throw Refusal{QStringLiteral("El registro debe indicar tantos campos como valores.")};
  }
  QStringList fields;
  int company = 0;
  for (const QVariant& n : names.toList()) {
    const QString name = n.toString().trimmed().toUpper();
    if (!IsName(name)) {
      throw Refusal{QStringLiteral("'%1' no es un nombre de campo válido.").arg(name)};
    }
    if (name == QLatin1String("COD_EMPR")) {
      // `fields` does not hold the current name yet, so its size is the position of that name and
      // of its value. With names [NUM_DOCU, COD_EMPR] and values ["25", "1"], fields.size() is 1
      // at COD_EMPR and the company becomes 1.
      company = CheckedCompany(values[fields.size()], companies);
    }
    fields.append(name);
  }
  // Both texts keep the order the caller sent. The same fields in another order give another key,
  // so clients must name a record's fields in one fixed order to find its notes again.
  return RecordKey{ToCommaText(fields), ToCommaText(values), company};
}

// Prepares and runs one of the stores' statements with typed values; the rows it changed.
int Write(Executor& executor, const QString& sql, const QVariantList& values,
          const QList<FieldType>& types) {
  std::unique_ptr<SqlStatement> statement = executor.Prepare(sql, false);
  // Values and types are matched by position with the question marks in the SQL, so a column added
  // to a statement needs its entry at the same place in both lists.
  executor.Bind(*statement, values, types);
  statement->Execute();
  return statement->Affected();
}

// Wrapped as an rtl date-time, not as text, to go with the DateTime type the callers give it in
// Write.
QVariant Now() { return QVariant::fromValue(rtl::Now()); }

QVariantList Rows(const protocol::RowSet& rows) {
  QVariantList list;
  // The explicit QVariant keeps the row as one nested element. Appending the bare list would pick
  // QList's overload for lists and run the fields of all rows together.
  for (const QVariantList& row : rows.rows) list.append(QVariant(row));
  return list;
}

// The next number of a numbered child row, inside the caller's transaction.
qint64 NextNumber(Executor& executor, const QString& sql, const QVariantList& values) {
  const protocol::RowSet rows = executor.Select(sql, values);
  // MAX over no rows yields one row holding NULL, hence both checks, and numbering starts at 1.
  // With notes 1, 2 and 5 the next is 6; gaps are not filled, but the number of a deleted last row
  // is given out again.
  return rows.rows.isEmpty() || IsNullValue(rows.rows[0][0]) ? 1 : rows.rows[0][0].toLongLong() + 1;
}

// Runs `body` in a transaction, again up to twice when the engine refuses it (two sessions
// numbering the same record at once).
template <typename Body>
QVariant InTransaction(Executor& executor, Body body) {
  // Attempts 0, 1 and 2 make three runs at most, and the third database error goes on to the
  // caller. As `body` may run again from the start, it must keep its effects inside the database
  // and work out its number anew each time.
  for (int attempt = 0;; ++attempt) {
    try {
      Transaction transaction(executor);
      // A Refusal thrown here is not an EDatabaseError, so it leaves at once, without a retry and
      // before Commit.
      QVariant result = body();
      transaction.Commit();
      return result;
    } catch (const rtl::EDatabaseError&) {
      if (attempt >= 2) throw;
    }
  }
}

// ---- notes ----

const QString kNoteWhere = QStringLiteral(" WHERE NOM_FORM = ? AND NOM_CAMP = ? AND VAL_CAMP = ?");

struct NoteRecord {
  QString form;
  RecordKey key;
  // The order matches the three question marks of kNoteWhere; the statements below append their
  // further values after these.
  QVariantList Values() const { return {form, key.fields, key.values}; }
};

// Common entry of the four note methods. It consumes input 0 to 2 (window, field names, values),
// which is why the methods read the note's number at 3 and its text at 4. The browse right is
// tested first, so a user without it learns nothing about the rest of the input.
NoteRecord ReadNoteRecord(const Session& session, const QVariantList& input) {
  if (!session.rights.query) {
    throw Refusal{QStringLiteral("El usuario %1 no tiene permiso para consultar el programa %2.")
                      .arg(session.user, session.program)};
  }
  NoteRecord record;
  record.form = Bounded(Text(input, 0).trimmed(), 60, u"la ventana");
  if (record.form.isEmpty()) throw Refusal{QStringLiteral("Falta el nombre de la ventana.")};
  record.key = ReadRecordKey(input, 1, session.companies);
  // The limits apply to the joined comma texts, separators included, and not to the single names
  // and values.
  Bounded(record.key.fields, 60, u"los campos del registro");
  Bounded(record.key.values, 255, u"los valores del registro");
  return record;
}

QVariant NotasConsultar(Executor& executor, const Session& session, const QVariantList& input) {
  const NoteRecord record = ReadNoteRecord(session, input);
  return Rows(executor.Select(
      QStringLiteral("SELECT RMT_NOTA, COD_USUA, ACT_HORA, TXT_NOTA FROM GN_NOTAS") + kNoteWhere +
          QStringLiteral(" ORDER BY RMT_NOTA"),
      record.Values()));
}

QVariant NotasContar(Executor& executor, const Session& session, const QVariantList& input) {
  const NoteRecord record = ReadNoteRecord(session, input);
  const protocol::RowSet rows = executor.Select(
      QStringLiteral("SELECT COUNT(*) FROM GN_NOTAS") + kNoteWhere, record.Values());
  // The value is made a qint64 in both branches, so the output has one type whatever number type
  // the engine returns for COUNT.
  return rows.rows.isEmpty() ? qint64(0) : rows.rows[0][0].toLongLong();
}

// Refuses a change of note `number` of `record` unless it exists and is the session user's.
void CheckNoteAuthor(Executor& executor, const Session& session, const NoteRecord& record,
                     qint64 number) {
  // Runs inside the caller's transaction, so the check and the change that follows it belong
  // together. The search uses the whole record key as well as the number, because numbers repeat
  // from one record to another.
  const protocol::RowSet rows =
      executor.Select(QStringLiteral("SELECT COD_USUA FROM GN_NOTAS") + kNoteWhere +
                          QStringLiteral(" AND RMT_NOTA = ?"),
                      record.Values() + QVariantList{number});
  if (rows.rows.isEmpty()) throw Refusal{QStringLiteral("La nota %1 no existe.").arg(number)};
  // Blanks are trimmed and letter case ignored because COD_USUA is written as a fixed-length text
  // and may come back padded: "ANA   " and "ana" are the same author.
  if (rows.rows[0][0].toString().trimmed().compare(session.user.trimmed(), Qt::CaseInsensitive) !=
      0) {
    throw Refusal{QStringLiteral("Solo el autor de una nota puede modificarla o eliminarla.")};
  }
}

QVariant NotasGuardar(Executor& executor, const Session& session, const QVariantList& input) {
  const NoteRecord record = ReadNoteRecord(session, input);
  const qint64 number = Number(input, 3, u"el número de la nota");
  const QString text = Bounded(Text(input, 4), 65535, u"la nota");
  if (text.trimmed().isEmpty()) throw Refusal{QStringLiteral("La nota está vacía.")};
  return InTransaction(executor, [&]() -> QVariant {
    // Any number but 0 means an existing note. A number the record does not have, negative ones
    // included, is refused by CheckNoteAuthor and never creates a row.
    if (number != 0) {
      CheckNoteAuthor(executor, session, record, number);
      // Only the text and the change stamps are set. COD_USUA stays as inserted, and it is the
      // column CheckNoteAuthor compares.
      Write(executor,
            QStringLiteral("UPDATE GN_NOTAS SET ACT_USUA = ?, ACT_HORA = ?, ACT_ESTA = 'M', "
                           "TXT_NOTA = ?") +
                kNoteWhere + QStringLiteral(" AND RMT_NOTA = ?"),
            QVariantList{session.user, Now(), text} + record.Values() + QVariantList{number},
            {FieldType::FixedChar, FieldType::DateTime, FieldType::Memo, FieldType::String,
             FieldType::String, FieldType::String, FieldType::Integer});
      return number;
    }
    // Read again on each attempt: if two sessions both see 4 as the highest number and the engine
    // refuses the second 5, the repeated run sees 5 and takes 6.
    const qint64 next =
        NextNumber(executor, QStringLiteral("SELECT MAX(RMT_NOTA) FROM GN_NOTAS") + kNoteWhere,
                   record.Values());
    // The session user is bound twice, as the last to change the row (ACT_USUA) and as its author
    // (COD_USUA). ACT_ESTA is a literal 'A' and takes no value, so nine values serve ten columns.
    Write(executor,
          QStringLiteral(
              "INSERT INTO GN_NOTAS (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, NOM_FORM, NOM_CAMP, "
              "VAL_CAMP, RMT_NOTA, COD_USUA, TXT_NOTA) VALUES (?, ?, 'A', ?, ?, ?, ?, ?, ?, ?)"),
          QVariantList{session.user, Now(), record.key.company} + record.Values() +
              QVariantList{next, session.user, text},
          {FieldType::FixedChar, FieldType::DateTime, FieldType::SmallInt, FieldType::String,
           FieldType::String, FieldType::String, FieldType::Integer, FieldType::FixedChar,
           FieldType::Memo});
    return next;
  });
}

QVariant NotasEliminar(Executor& executor, const Session& session, const QVariantList& input) {
  const NoteRecord record = ReadNoteRecord(session, input);
  const qint64 number = Number(input, 3, u"el número de la nota");
  return InTransaction(executor, [&]() -> QVariant {
    // A missing note or another user's is refused here, so the DELETE runs only for a note just
    // found to be the user's own.
    CheckNoteAuthor(executor, session, record, number);
    return qint64(Write(
        executor,
        QStringLiteral("DELETE FROM GN_NOTAS") + kNoteWhere + QStringLiteral(" AND RMT_NOTA = ?"),
        record.Values() + QVariantList{number},
        {FieldType::String, FieldType::String, FieldType::String, FieldType::Integer}));
  });
}

// ---- attachments ----

enum class AttachmentUse { Read, Add, Remove };

struct AttachmentRecord {
  int company = 0;
  QString group;
};

AttachmentRecord ReadAttachmentRecord(const Session& session, const QVariantList& input,
                                      AttachmentUse use) {
  const Rights& r = session.rights;
  // Adding accepts either the insert or the edit right, since a file may be attached while a
  // record is created or later, when it is changed.
  const bool allowed = use == AttachmentUse::Read  ? r.query
                       : use == AttachmentUse::Add ? (r.insert || r.edit)
                                                   : r.remove;
  if (!allowed) {
    const QStringView what = use == AttachmentUse::Read  ? u"consultar"
                             : use == AttachmentUse::Add ? u"adjuntar archivos en"
                                                         : u"eliminar archivos adjuntos de";
    throw Refusal{QStringLiteral("El usuario %1 no tiene permiso para %2 el programa %3.")
                      .arg(session.user, what, session.program)};
  }
  const qint64 company = Number(input, 0, u"la empresa");
  // Here the company is an input of its own, checked against the session before it enters both the
  // group and the COD_EMPR condition.
  if (!session.companies.contains(int(company))) {
    throw Refusal{QStringLiteral("El usuario %1 no tiene acceso a la empresa %2.")
                      .arg(session.user)
                      .arg(company)};
  }
  const QString table = Text(input, 1).trimmed().toUpper();
  if (!IsName(table)) {
    throw Refusal{QStringLiteral("'%1' no es un nombre de tabla válido.").arg(table)};
  }
  AttachmentRecord record;
  record.company = int(company);
  // Nothing is looked up: the group is computed from the program, company, table and values. The
  // same record opened from another program therefore has a separate set of attachments.
  record.group = AttachmentGroup(session.program, record.company, table,
                                 ToCommaText(ValueTexts(Arg(input, 2))));
  return record;
}

// Takes the group first and the company second; the attachment statements bind {record.group,
// record.company} in that order.
const QString kAttachmentWhere = QStringLiteral(" WHERE ADJ_GUID = ? AND COD_EMPR = ?");

QVariant AdjuntosConsultar(Executor& executor, const Session& session, const QVariantList& input) {
  const AttachmentRecord record = ReadAttachmentRecord(session, input, AttachmentUse::Read);
  return Rows(executor.Select(
      QStringLiteral("SELECT RMT_ADJU, NOM_ARCH, TIP_ARCH, TAM_ARCH, ACT_USUA, ACT_HORA "
                     "FROM GN_ADJUN") +
          kAttachmentWhere + QStringLiteral(" ORDER BY RMT_ADJU"),
      {record.group, record.company}));
}

QVariant AdjuntosLeer(Executor& executor, const Session& session, const QVariantList& input) {
  const AttachmentRecord record = ReadAttachmentRecord(session, input, AttachmentUse::Read);
  const qint64 number = Number(input, 3, u"el número del adjunto");
  const protocol::RowSet rows =
      executor.Select(QStringLiteral("SELECT NOM_ARCH, TIP_ARCH, DAT_ARCH FROM GN_ADJUN") +
                          kAttachmentWhere + QStringLiteral(" AND RMT_ADJU = ?"),
                      {record.group, record.company, number});
  if (rows.rows.isEmpty()) {
    throw Refusal{QStringLiteral("El archivo adjunto %1 no existe.").arg(number)};
  }
  QVariantList file = rows.rows[0];
  // A NULL content is handed out as empty bytes, so the third element is a byte array even for a
  // file without content.
  if (IsNullValue(file[2])) file[2] = QByteArray();
  return file;
}

// The file name without any folder: what a stored name may be.
QString PlainFileName(const QString& name) {
  // Both separators are cut whatever the server's platform, because the name comes from the
  // client's: "C:\docs\a.pdf" and "docs/a.pdf" both give "a.pdf". A name ending in a separator
  // gives an empty text, which AdjuntosAgregar refuses.
  QString plain = name.section(u'/', -1).section(u'\\', -1).trimmed();
  QString clean;
  for (QChar c : plain) {
    if (c.unicode() >= 32 && c.unicode() != 127) clean += c;
  }
  // Compared after the control characters are dropped, so a name that only becomes ".." through
  // that step is caught as well.
  return clean == QLatin1String(".") || clean == QLatin1String("..") ? QString() : clean;
}

QVariant AdjuntosAgregar(Executor& executor, const Session& session, const QVariantList& input) {
  const AttachmentRecord record = ReadAttachmentRecord(session, input, AttachmentUse::Add);
  const QString name = Bounded(PlainFileName(Text(input, 3)), 255, u"el nombre del archivo");
  if (name.isEmpty()) throw Refusal{QStringLiteral("Falta el nombre del archivo adjunto.")};
  const QString type = Bounded(Text(input, 4).trimmed(), 60, u"el tipo del archivo");
  const QVariant bytes = Arg(input, 5);
  // The type must be a byte array already; a text would otherwise be converted silently and stored
  // with bytes the client did not mean.
  if (bytes.typeId() != QMetaType::QByteArray) {
    throw Refusal{QStringLiteral("El contenido del archivo adjunto debe venir en bytes.")};
  }
  const QByteArray data = bytes.toByteArray();
  // Checked before the transaction starts. A file of exactly 33554432 bytes (32 * 1024 * 1024)
  // still passes, and the message shows the limit as 32 MB.
  if (data.size() > kMaxAttachmentBytes) {
    throw Refusal{QStringLiteral("El archivo supera el tamaño máximo de un adjunto (%1 MB).")
                      .arg(kMaxAttachmentBytes / (1024 * 1024))};
  }
  return InTransaction(executor, [&]() -> QVariant {
    const qint64 next = NextNumber(
        executor, QStringLiteral("SELECT MAX(RMT_ADJU) FROM GN_ADJUN") + kAttachmentWhere,
        {record.group, record.company});
    // TAM_ARCH stores the size beside the content, so AdjuntosConsultar can list sizes without
    // fetching DAT_ARCH.
    Write(executor,
          QStringLiteral("INSERT INTO GN_ADJUN (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_PROG, "
                         "ADJ_GUID, RMT_ADJU, NOM_ARCH, TIP_ARCH, TAM_ARCH, DAT_ARCH) "
                         "VALUES (?, ?, 'A', ?, ?, ?, ?, ?, ?, ?, ?)"),
          {session.user, Now(), record.company, session.program, record.group, next, name, type,
           qint64(data.size()), data},
          {FieldType::FixedChar, FieldType::DateTime, FieldType::SmallInt, FieldType::FixedChar,
           FieldType::FixedChar, FieldType::Integer, FieldType::String, FieldType::String,
           FieldType::Integer, FieldType::Blob});
    return next;
  });
}

QVariant AdjuntosEliminar(Executor& executor, const Session& session, const QVariantList& input) {
  const AttachmentRecord record = ReadAttachmentRecord(session, input, AttachmentUse::Remove);
  const qint64 number = Number(input, 3, u"el número del adjunto");
  const int removed = Write(executor,
                            QStringLiteral("DELETE FROM GN_ADJUN") + kAttachmentWhere +
                                QStringLiteral(" AND RMT_ADJU = ?"),
                            {record.group, record.company, number},
                            {FieldType::FixedChar, FieldType::SmallInt, FieldType::Integer});
  // The count of deleted rows serves as the existence check, so one statement does the work and no
  // SELECT has to come first.
  if (removed == 0) throw Refusal{QStringLiteral("El archivo adjunto %1 no existe.").arg(number)};
  return qint64(removed);
}

// ---- change log ----

// The company of a logged record: its key's COD_EMPR (a JSON object of field names), which
// must be one of `companies`; 0 when the key has none.
int LoggedCompany(const QString& key, const QList<int>& companies) {
  // A key that is no JSON object gives an empty object here, and so company 0.
  const QJsonObject fields = QJsonDocument::fromJson(key.toUtf8()).object();
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    if (it.key().compare(QLatin1String("COD_EMPR"), Qt::CaseInsensitive) != 0) continue;
    // A null company counts as none and skips the membership check; any other value must pass it.
    if (it.value().isNull()) return 0;
    return CheckedCompany(it.value().toVariant(), companies);
  }
  return 0;
}

QVariant LogDatasetsRegistrar(Executor& executor, const Session& session,
                              const QVariantList& input) {
  if (input.size() > kMaxLogEntries) {
    throw Refusal{QStringLiteral("Se recibieron %1 cambios; el máximo por envío es %2.")
                      .arg(input.size())
                      .arg(kMaxLogEntries)};
  }
  struct Entry {
    QVariantList values;
  };
  // All entries are checked and collected before the transaction opens, so one bad entry refuses
  // the whole call with nothing written.
  QList<Entry> entries;
  for (const QVariant& item : input) {
    if (item.typeId() != QMetaType::QVariantList || item.toList().size() != 6) {
      throw Refusal{QStringLiteral(
          "Cada cambio debe traer dataset, tabla, operación, llave, valores anteriores y "
          "nuevos.")};
    }
    const QVariantList e = item.toList();
    const QString operation = Text(e, 2).trimmed().toUpper();
    if (operation != QLatin1String("I") && operation != QLatin1String("M") &&
        operation != QLatin1String("B")) {
      throw Refusal{QStringLiteral("La operación '%1' no es I, M ni B.").arg(operation)};
    }
    // Keeps a missing old or new value as NULL, apart from an empty text; Text alone would turn
    // both into "".
    const auto nullable = [&](int i) {
      return IsNullValue(Arg(e, i)) ? rtl::Null() : QVariant(Text(e, i));
    };
    // Long names and keys are cut to their columns: the values carry them whole.
    entries.append(
        Entry{{LoggedCompany(Text(e, 3), session.companies), session.user, session.program,
               Text(e, 0).trimmed().left(60), Text(e, 1).trimmed().toUpper().left(30), operation,
               Text(e, 3).left(255), nullable(4), nullable(5), Now()}});
  }
  // One transaction holds the whole batch: a failure at entry 500 keeps the 499 before it from
  // being committed. An empty input commits no rows and answers 0.
  Transaction transaction(executor);
  for (const Entry& entry : entries) {
    Write(executor,
          QStringLiteral(
              "INSERT INTO GN_LOGDS (COD_EMPR, COD_USUA, COD_PROG, NOM_DATA, NOM_TABL, TIP_OPER, "
              "LLA_REGI, VAL_ANTE, VAL_NUEV, FEC_OPER) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          entry.values,
          {FieldType::SmallInt, FieldType::FixedChar, FieldType::FixedChar, FieldType::String,
           FieldType::String, FieldType::FixedChar, FieldType::String, FieldType::Memo,
           FieldType::Memo, FieldType::DateTime});
  }
  transaction.Commit();
  return qint64(entries.size());
}

// ---- dispatch ----

using Method = QVariant (*)(Executor&, const Session&, const QVariantList&);

struct MethodDef {
  const char* name;
  Method run;
};

// The one list of callable methods: IsKitStoreMethod and CallKitStore both search it, so a new
// handler becomes reachable by its entry here.
const MethodDef kMethods[] = {
    {"NotasConsultar", NotasConsultar},
    {"NotasContar", NotasContar},
    {"NotasGuardar", NotasGuardar},
    {"NotasEliminar", NotasEliminar},
    {"AdjuntosConsultar", AdjuntosConsultar},
    {"AdjuntosLeer", AdjuntosLeer},
    {"AdjuntosAgregar", AdjuntosAgregar},
    {"AdjuntosEliminar", AdjuntosEliminar},
    {"LogDatasetsRegistrar", LogDatasetsRegistrar},
};

const MethodDef* FindMethod(const QString& method) {
  for (const MethodDef& m : kMethods) {
    if (method.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0) return &m;
  }
  return nullptr;
}

}  // namespace

bool IsKitStoreMethod(const QString& method) { return FindMethod(method) != nullptr; }

CallResponse CallKitStore(Executor& executor, const Session& session, const CallRequest& request) {
  const MethodDef* method = FindMethod(request.method);
  // Thrown outside the try below, so a call of the wrong shape reaches the caller as an exception
  // and not as result 1.
  if (!method || request.args.isEmpty() || request.args[0].typeId() != QMetaType::QVariantList) {
    throw rtl::EDatabaseError(
        QStringLiteral("Argumentos no válidos para el método remoto %1.").arg(request.method));
  }
  CallResponse response;
  // The input stays in position 0 of the answer; 1 receives the output and 2 the error text.
  // Shorter argument lists are padded to three so that both positions exist.
  response.args = request.args;
  while (response.args.size() < 3) response.args.append(QVariant());
  try {
    response.args[1] = method->run(executor, session, request.args[0].toList());
    response.args[2] = QString();
    response.result = qint64(0);
  } catch (const Refusal& refusal) {
    // The output is set to null along with the reason, so a refused call carries no output.
    // Refusal is a plain struct outside the rtl exceptions and needs this handler of its own.
    response.args[1] = rtl::Null();
    response.args[2] = refusal.reason;
    response.result = qint64(1);
  } catch (const rtl::Exception& e) {
    // Errors from the engine or the rtl layer take the same form as a refusal, with the
    // exception's message as the reason.
    response.args[1] = rtl::Null();
    response.args[2] = e.Message();
    response.result = qint64(1);
  }
  return response;
}

bool IsKitStoreTable(const QString& table) {
  const QString name = table.trimmed().toUpper();
  return name == QLatin1String("GN_NOTAS") || name == QLatin1String("GN_ADJUN") ||
         name == QLatin1String("GN_LOGDS") || name == QLatin1String("GN_IDIOM");
}

QString AttachmentGroup(const QString& program, int company, const QString& table,
                        const QString& values) {
  // Must stay the same for good: the group is computed anew on each call and compared with the
  // stored ADJ_GUID, so another namespace would leave existing attachments out of reach.
  static const QUuid kNamespace(QStringLiteral("{6f1d3c52-8a47-4e0b-9c21-5b7e0a9d4f38}"));
  // Program "fact01 ", company 1, table "clientes" and values "1,25" give
  // "FACT01|1|CLIENTES|1,25". Program and table are made uniform, but the letter case of `values`
  // counts. Table and values are filled in by one call, so a "%" inside the values is not taken
  // for a placeholder.
  const QString name = QStringLiteral("%1|%2|%3|%4")
                           .arg(program.trimmed().toUpper())
                           .arg(company)
                           .arg(table.trimmed().toUpper(), values);
  // Upper-cased because the database compares ADJ_GUID as text; the stored and the computed form
  // must agree letter by letter.
  return QUuid::createUuidV5(kNamespace, name).toString(QUuid::WithBraces).toUpper();
}

}  // namespace server

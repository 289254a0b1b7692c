/*
 * Checks a user's password and, when it holds, answers with the connection settings, companies and
 * rights the client needs. Login waits out the delay the session store asks for, reads the user
 * through `owner`, and reports each failed or successful check back to that store. Companies and
 * rights are then read through `executor`. A session is opened, and its token returned, only for a
 * user who is not blocked. The wait itself can be replaced through SetLoginSleeper.
 */
#include "server/Login.h"

#include <QMutex>
#include <QThread>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatDateTime.h"
#include "server/CommaText.h"
#include "server/Executor.h"
#include "server/Passwords.h"
#include "server/Rights.h"

namespace server {

const char* const kLoginFailedMessage = "Usuario o contraseña incorrectos.";

namespace {

// Nine refusals, one for each right, in the column order of StoredRights.
const QString kNone = QStringLiteral("NNNNNNNNN");

QString Text(const QVariant& v) {
  return v.isValid() && v.typeId() != QMetaType::Nullptr ? v.toString() : QString();
}

// Null, blank and everything but "S" count as no; "s " counts as yes.
bool Yes(const QVariant& v) { return Text(v).trimmed().toUpper() == QLatin1String("S"); }

protocol::LoginResponse Failed(const QString& message) {
  protocol::LoginResponse response;
  response.result = 1;
  response.error = message;
  return response;
}

// Guards the function held by Sleeper(), which SetLoginSleeper may replace while other threads are
// logging in.
QMutex sleeperMutex;
LoginSleeper& Sleeper() {
  static LoginSleeper sleeper;
  return sleeper;
}

void Wait(int milliseconds) {
  if (milliseconds <= 0) return;
  LoginSleeper sleeper;
  {
    QMutexLocker lock(&sleeperMutex);
    // Copied under the lock and called after its release, so one user's delay does not hold up the
    // other logins.
    sleeper = Sleeper();
  }
  if (sleeper) {
    sleeper(milliseconds);
  } else {
    QThread::msleep(ulong(milliseconds));
  }
}

}  // namespace

void SetLoginSleeper(LoginSleeper sleeper) {
  QMutexLocker lock(&sleeperMutex);
  Sleeper() = std::move(sleeper);
}

QString RightsText(int company, const QString& userType, const QString& letters) {
  // Brought to exactly nine letters: longer texts are cut and shorter ones filled with N, so a
  // missing letter never grants a right.
  QString stored = letters.left(9).toUpper();
  while (stored.size() < 9) stored += u'N';
  QString nine;
  if (userType == QLatin1String("C")) {
    nine = stored;
  } else if (userType == QLatin1String("D")) {
    // Type D has the first five rights whatever is stored and takes the last four from the
    // letters: company 1 with "NNNNNSNSN" gives "1DSSSSSSNSN".
    nine = QStringLiteral("SSSSS") + stored.mid(5, 4);
  } else if (userType == QLatin1String("A")) {
    // Type A has only the fourth and fifth rights (PER_CONS and PER_IMPR), and its stored letters
    // are ignored.
    nine = QStringLiteral("NNNSSNNNN");
  } else {
    nine = kNone;
  }
  return QString::number(company) + userType + nine;
}

QString StoredRights(Executor& executor, const QString& user, const QString& program) {
  const protocol::RowSet rows = executor.Select(
      QStringLiteral("SELECT PER_EDIT, PER_INSE, PER_BORR, PER_CONS, PER_IMPR, PER_AREG, PER_AGEN,"
                     " PER_BREG, PER_BGEN FROM GN_PERUS"
                     " WHERE UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(?))"
                     " AND UPPER(RTRIM(COD_PROG)) = UPPER(RTRIM(?))"),
      {user, program});
  if (rows.rows.isEmpty()) return kNone;
  QString letters;
  // The order of the columns in the SELECT is the order of the letters, which RightsText cuts by
  // position; moving a column would move a right.
  for (const QVariant& v : rows.rows[0]) letters += Yes(v) ? u'S' : u'N';
  return letters;
}

QString LoginUser(const protocol::LoginRequest& request) {
  return request.values.size() > 1 ? Text(request.values[1]).trimmed() : QString();
}

protocol::LoginResponse Login(Executor& executor, Executor& owner, const ServerOptions& options,
                              SessionStore& sessions, const protocol::LoginRequest& request,
                              bool delayServed) {
  const QVariantList& in = request.values;
  if (in.size() < 6) {
    return Failed(QStringLiteral("Solicitud de inicio de sesión incompleta."));
  }
  const QString user = LoginUser(request);
  const QString password = Text(in[2]);
  const int company = in[4].toInt();
  const QString program = Text(in[5]).trimmed();
  // Served before the user is looked up and the password checked. `delayServed` tells that the
  // caller has already waited, so the delay is not applied twice.
  if (!delayServed) Wait(sessions.LoginDelay(user));

  const protocol::RowSet found = owner.Select(
      QStringLiteral("SELECT COD_USUA, CLA_USUA, TIP_USUA, IND_BLOQ, MEN_BLOQ FROM GN_USUAR"
                     " WHERE UPPER(RTRIM(COD_USUA)) = UPPER(?)"),
      {user});
  // Two rows differing only in letter case or blanks are refused as well, since neither can be
  // chosen. The message is the one for a wrong password, so the answer does not tell whether the
  // user exists.
  if (user.isEmpty() || found.rows.size() != 1) {
    VerifyNothing(password);
    sessions.LoginFailed(user);
    return Failed(QString::fromUtf8(kLoginFailedMessage));
  }
  const QVariantList& row = found.rows[0];
  if (!VerifyPassword(Text(row[1]), password)) {
    sessions.LoginFailed(user);
    return Failed(QString::fromUtf8(kLoginFailedMessage));
  }
  sessions.LoginSucceeded(user);
  // From here on the stored spelling of the user is used, not the typed one, so the session and
  // the rows stamped from it carry one form of the code.
  const QString code = Text(row[0]).trimmed();
  const QString userType = Text(row[2]).trimmed().toUpper();
  // Looked at only after the password has passed, so the blocking message is shown to nobody who
  // merely knows the user's name.
  const bool blocked = Yes(row[3]);
  QString blockedMessage = Text(row[4]).trimmed();
  if (blocked && blockedMessage.isEmpty()) {
    blockedMessage = QStringLiteral("El usuario se encuentra bloqueado.");
  }

  const protocol::RowSet companies = executor.Select(
      QStringLiteral("SELECT E.COD_EMPR, E.NOM_EMPR FROM GN_UEMPR U, GN_EMPRE E"
                     " WHERE E.COD_EMPR = U.COD_EMPR AND UPPER(RTRIM(U.COD_USUA)) = UPPER(?)"
                     " ORDER BY E.COD_EMPR"),
      {code});
  QStringList codes, captions;
  QList<int> numbers;
  for (const QVariantList& c : companies.rows) {
    // The three lists grow together, so the code and the caption at one position belong to the
    // same company.
    numbers.append(c[0].toInt());
    codes.append(QString::number(c[0].toLongLong()));
    captions.append(Text(c[1]).trimmed());
  }
  const QString stored = StoredRights(executor, code, program);
  const int threads = options.threadCount > 0 ? options.threadCount : QThread::idealThreadCount();

  protocol::LoginResponse response;
  // Result 2 marks a login without the menu context the options demand; the values below are
  // filled in all the same.
  response.result = options.requireMenuContext && Text(in[0]).trimmed().isEmpty() ? 2 : 0;
  // The client receives these by position, so their order is part of the protocol.
  response.values = {
      executor.Dialect().EngineCode(),
      executor.Dialect().DatabaseName(),
      executor.Dialect().ServerName(),
      blocked ? blockedMessage : QString(),
      blocked,
      false,
      !numbers.isEmpty(),
      ToCommaText(codes),
      ToCommaText(captions),
      QStringLiteral(ZENTIA_SERVER_VERSION),
      rtl::FormatDateTime(options.shortDateFormat, rtl::Now()),
      RightsText(company, userType, stored),
      qint64(options.sessionIdleMinutes),
      options.shortDateFormat,
      qint64(std::max(1, threads)),
      options.trace,
  };
  // A blocked user gets the values with the reason, but no session and no token.
  if (blocked) return response;

  Session session;
  session.user = code;
  session.userType = userType;
  // A requested company the user does not have becomes 0 and is not taken into the session.
  session.company = numbers.contains(company) ? company : 0;
  session.loginCompany = session.company;
  session.program = program;
  session.rights = DecodeRights(userType, stored);
  session.tables = LoadProgramTables(executor, program);
  session.companies = UserCompanies(executor, code);
  response.token = sessions.Open(session);
  return response;
}

}  // namespace server

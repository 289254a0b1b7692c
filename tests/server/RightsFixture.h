#pragma once
// Sets a user's stored rights in a program through the test's own connection, before the
// user logs in (the login reads them).

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace servertest {

// Writes the nine right letters `letters` ("S" or "N": edit, insert, delete, browse, print,
// group update by record and general, group delete by record and general) of `user` in
// `program`; the user must have a row for the program.
inline void SetProgramRights(QSqlDatabase db, const QString& user, const QString& program,
                             const char* letters) {
  QSqlQuery q(db);
  const QString nine = QString::fromLatin1(letters);
  q.prepare(
      "UPDATE GN_PERUS SET PER_EDIT = ?, PER_INSE = ?, PER_BORR = ?, PER_CONS = ?, "
      "PER_IMPR = ?, PER_AREG = ?, PER_AGEN = ?, PER_BREG = ?, PER_BGEN = ?"
      " WHERE COD_USUA = ? AND COD_PROG = ?");
  for (int i = 0; i < 9; ++i) q.addBindValue(QString(nine[i]));
  q.addBindValue(user);
  q.addBindValue(program);
  EXPECT_TRUE(q.exec());
  EXPECT_EQ(q.numRowsAffected(), 1);
}

}  // namespace servertest

/*
 * Checks the identity of the real machine by its shape, since its values differ from host to host,
 * and then the mechanism that swaps that identity for a fixed one. Both go through the
 * process-wide current machine, so a test that replaces it has to put the earlier one back before
 * it ends.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include "platform/win/MachineIdentity.h"
#include "tests/support/FixedMachine.h"

namespace {

bool isDottedIPv4(const QString& text) {
  const QStringList parts = text.split('.');
  if (parts.size() != 4) return false;
  for (const QString& part : parts) {
    bool ok = false;
    const int value = part.toInt(&ok);
    // toInt accepts a sign, so "+12" would pass the range check as 12 without the separate test;
    // the length limit turns away padded numbers such as "0012".
    if (!ok || value < 0 || value > 255 || part.size() > 3 || part.startsWith('+')) return false;
  }
  return true;
}

// This machine's identity has the expected shape (the values themselves are the
// machine's).
TEST(MachineIdentity, SystemValuesHaveTheirShape) {
  const win::MachineIdentity& machine = win::CurrentMachine();
  const QString address = machine.FirstIPv4Address();
  EXPECT_TRUE(address.isEmpty() || isDottedIPv4(address)) << qPrintable(address);
  EXPECT_FALSE(machine.UserName().isEmpty());
  EXPECT_FALSE(machine.ComputerName().isEmpty());
  EXPECT_FALSE(machine.ComputerName().contains(QChar(0)));
}

// The fixed identity answers through CurrentMachine(), follows later changes, and the
// previous identity comes back after the scope.
TEST(MachineIdentity, ScopedMachineInstallsAndRestores) {
  const auto before = win::CurrentMachineShared();
  {
    testsupport::ScopedMachine scoped;
    scoped->setUserName("ana");
    scoped->setFirstIPv4Address("");
    EXPECT_EQ(win::CurrentMachine().UserName(), "ana");
    EXPECT_EQ(win::CurrentMachine().ComputerName(), "EQUIPO01");
    EXPECT_EQ(win::CurrentMachine().FirstIPv4Address(), "");
  }
  EXPECT_EQ(win::CurrentMachineShared(), before);
  // A double is installed first so that the null call has something to undo.
  win::SetMachineIdentity(std::make_shared<testsupport::FixedMachine>());
  win::SetMachineIdentity(nullptr);
  const win::MachineIdentity& current = win::CurrentMachine();
  // Compares the exact dynamic type; a dynamic_cast to the base would also succeed for a
  // FixedMachine left in place.
  EXPECT_EQ(typeid(current), typeid(win::MachineIdentity));
}

}  // namespace

#pragma once
// A machine identity with set values, for tests that record who and where.

#include <QString>
#include <memory>
#include <utility>

#include "platform/win/MachineIdentity.h"

namespace testsupport {

class FixedMachine : public win::MachineIdentity {
 public:
  FixedMachine(QString user = QStringLiteral("usuario"),
               QString computer = QStringLiteral("EQUIPO01"),
               QString address = QStringLiteral("192.168.1.10"))
      : user_(std::move(user)), computer_(std::move(computer)), address_(std::move(address)) {}

  QString UserName() const override { return user_; }
  QString ComputerName() const override { return computer_; }
  QString FirstIPv4Address() const override { return address_; }

  void setUserName(const QString& user) { user_ = user; }
  void setComputerName(const QString& computer) { computer_ = computer; }
  void setFirstIPv4Address(const QString& address) { address_ = address; }

 private:
  QString user_, computer_, address_;
};

// Installs a FixedMachine for one scope and puts the previous identity back after.
class ScopedMachine {
 public:
  explicit ScopedMachine(std::shared_ptr<FixedMachine> machine = std::make_shared<FixedMachine>())
      : machine_(std::move(machine)), previous_(win::CurrentMachineShared()) {
    win::SetMachineIdentity(machine_);
  }
  ~ScopedMachine() { win::SetMachineIdentity(std::move(previous_)); }
  ScopedMachine(const ScopedMachine&) = delete;
  ScopedMachine& operator=(const ScopedMachine&) = delete;

  // The installed values; changing them shows at once through CurrentMachine().
  FixedMachine& machine() const { return *machine_; }
  FixedMachine* operator->() const { return machine_.get(); }

 private:
  std::shared_ptr<FixedMachine> machine_;
  std::shared_ptr<const win::MachineIdentity> previous_;
};

}  // namespace testsupport

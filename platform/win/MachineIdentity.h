#pragma once
// The machine-identity seam: who and where the module runs, as recorded with each
// session. The base class answers for this machine; tests install fixed values.

#include <QString>
#include <memory>

namespace win {

class MachineIdentity {
 public:
  virtual ~MachineIdentity() = default;
  // The user's login name (the effective user's account, else $USER; "" when unknown).
  virtual QString UserName() const;
  // The machine's host name ("" when unknown).
  virtual QString ComputerName() const;
  // The first IPv4 address of an interface that is up, in dotted form: the first one not
  // on the loopback, else the loopback one, else "".
  virtual QString FirstIPv4Address() const;
};

// The identity in use.
const MachineIdentity& CurrentMachine();
// The identity in use, shared (to put it back later).
std::shared_ptr<const MachineIdentity> CurrentMachineShared();
// Installs `identity`; null puts back this machine's own.
void SetMachineIdentity(std::shared_ptr<const MachineIdentity> identity);

}  // namespace win

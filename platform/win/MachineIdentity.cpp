/*
 * Asks the operating system for the user, host and network address, and holds the one replaceable
 * identity object. The mutex guards the pointer to it, not the calls made on the object. A
 * reference from CurrentMachine does not keep the identity alive, so code that may run across a
 * SetMachineIdentity call should hold the shared pointer instead.
 */
#include "platform/win/MachineIdentity.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <vector>

namespace win {

namespace {

std::mutex machineMutex;

std::shared_ptr<const MachineIdentity>& installed() {
  static std::shared_ptr<const MachineIdentity> identity = std::make_shared<MachineIdentity>();
  return identity;
}

}  // namespace

QString MachineIdentity::UserName() const {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no size; 16384 bytes are used then. The name found
  // points into this buffer, so it is converted before the buffer goes.
  std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_name && *found->pw_name)
    return QString::fromLocal8Bit(found->pw_name);
  return qEnvironmentVariable("USER");
}

QString MachineIdentity::ComputerName() const {
  // The zero fill and the size less one keep a terminator even when the host name is cut short.
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return QString::fromLocal8Bit(name);
}

QString MachineIdentity::FirstIPv4Address() const {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  QString loopback;
  QString result;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
    if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) continue;
    const bool isLoopback =
        (i->ifa_flags & IFF_LOOPBACK) || (ntohl(address->sin_addr.s_addr) >> 24) == 127;
    if (!isLoopback) {
      result = QString::fromLatin1(text);
      break;
    }
    if (loopback.isEmpty()) loopback = QString::fromLatin1(text);
  }
  // The loop leaves by break, not by return, so the list is freed on every path that obtained it.
  freeifaddrs(list);
  return result.isEmpty() ? loopback : result;
}

const MachineIdentity& CurrentMachine() { return *CurrentMachineShared(); }

std::shared_ptr<const MachineIdentity> CurrentMachineShared() {
  std::lock_guard lock(machineMutex);
  return installed();
}

void SetMachineIdentity(std::shared_ptr<const MachineIdentity> identity) {
  std::lock_guard lock(machineMutex);
  installed() = identity ? std::move(identity) : std::make_shared<MachineIdentity>();
}

}  // namespace win

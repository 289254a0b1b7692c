#pragma once
// A user created by the demo data, with the password it was given.

#include <QString>

namespace server {

struct DemoUser {
  QString code;      // user code, as typed at login
  QString userType;  // "D", "C" or "A"
  QString password;  // the password set for it
  bool blocked = false;
};

}  // namespace server

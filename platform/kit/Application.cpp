#include "platform/kit/Application.h"

namespace kit {

TApplication& TApplication::Instance() {
  static TApplication* const app = new TApplication;  // lives as long as the process
  return *app;
}

void TApplication::BeginModal() {
  if (modalDepth_++ == 0) emit ModalBegin();
}

void TApplication::EndModal() {
  if (modalDepth_ > 0 && --modalDepth_ == 0) emit ModalEnd();
}

}  // namespace kit

// A tiny sibling library for the loading tests; ZENTIA_SIBLING_ANSWER tells the copies apart.
extern "C" __attribute__((visibility("default"))) int ZTestSiblingAnswer() {
  return ZENTIA_SIBLING_ANSWER;
}

// Test entry point for suites with widgets: a QApplication exists for the whole run, as in
// the product. The suites run offscreen unless QT_QPA_PLATFORM says otherwise (also when
// CTest lists the cases, which it does without the test's environment).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

#pragma once

#include <QString>

namespace hexlore::test {

// Points XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_RUNTIME_DIR and XDG_DATA_HOME at
// fresh folders inside one temporary folder that lives until the process ends.
// Call it first thing in main(), before the application object or any
// QSettings exists: Qt caches these paths on first use.
QString isolateUserDirs();

// The temporary folder made by isolateUserDirs() (empty before it ran).
QString userDirsRoot();

} // namespace hexlore::test

// QTEST_MAIN / QTEST_GUILESS_MAIN with the user folders isolated first.
#define HEXLORE_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        hexlore::test::isolateUserDirs();                                                          \
        QApplication app(argc, argv);                                                              \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

#define HEXLORE_TEST_GUILESS_MAIN(TestObject)                                                      \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        hexlore::test::isolateUserDirs();                                                          \
        QCoreApplication app(argc, argv);                                                          \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

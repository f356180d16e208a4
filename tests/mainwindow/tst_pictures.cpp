#include "TestEnvironment.h"
#include "mainwindow/Pictures.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

// The launcher reads its pictures with its own PNG reader; it must give the
// very pixels Qt's reader gives, for opaque and transparent pictures alike.
class TestPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void samePixelsAsQt_data();
    void samePixelsAsQt();
    void fileOnDisk();
    void damagedFiles_data();
    void damagedFiles();
};

namespace {
QImage readWithQt(const QString &fileName)
{
    QImageReader reader(fileName);
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QByteArray resourceBytes(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

void TestPictures::samePixelsAsQt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("opaque");
    QTest::newRow("tread plate") << ":/images/treadplate.png" << true;
    QTest::newRow("tread plate 2x") << ":/images/treadplate@2x.png" << true;
    QTest::newRow("notepad") << ":/images/notepad.png" << false;
    QTest::newRow("notepad 2x") << ":/images/notepad@2x.png" << false;
    QTest::newRow("icon") << ":/images/hexlore.png" << false;
    QTest::newRow("icon 2x") << ":/images/hexlore@2x.png" << false;
}

void TestPictures::samePixelsAsQt()
{
    QFETCH(QString, name);
    QFETCH(bool, opaque);
    const QImage ours = hexlore::ReadPng(name);
    QVERIFY2(!ours.isNull(), qPrintable(name));
    QCOMPARE(ours.format(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    const QImage theirs = readWithQt(name);
    QCOMPARE(ours.size(), theirs.size());
    QVERIFY(ours.convertToFormat(QImage::Format_ARGB32_Premultiplied) == theirs);

    const QPixmap pixmap = hexlore::LoadPng(name);
    QCOMPARE(pixmap.size(), theirs.size());
    QVERIFY(pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) == theirs);
}

void TestPictures::fileOnDisk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("copy of notepad.png"));
    QVERIFY(QFile::copy(QStringLiteral(":/images/notepad.png"), path));
    QVERIFY(hexlore::ReadPng(path).convertToFormat(QImage::Format_ARGB32_Premultiplied)
            == readWithQt(QStringLiteral(":/images/notepad.png")));
    QVERIFY(hexlore::ReadPng(dir.filePath(QStringLiteral("missing.png"))).isNull());
}

void TestPictures::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray png = resourceBytes(QStringLiteral(":/images/notepad.png"));
    QVERIFY(png.size() > 1000);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a picture") << QByteArray("GIF89a this is not a PNG at all");
    QTest::newRow("signature only") << png.left(8);
    QTest::newRow("header only") << png.left(33);
    QByteArray corrupt = png;
    for (int i = 100; i < corrupt.size() - 20; i += 7)
        corrupt[i] = char(corrupt.at(i) ^ 0x5a);
    QTest::newRow("damaged data") << corrupt;
}

void TestPictures::damagedFiles()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("picture.png")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // No crash and no half-read picture passed off as whole.
    QVERIFY(hexlore::ReadPng(file.fileName()).isNull());
    QVERIFY(hexlore::LoadPng(file.fileName()).isNull());
}

HEXLORE_TEST_MAIN(TestPictures)
#include "tst_pictures.moc"

// Which local files the page may show and an export may embed: the request's form,
// then what is really on disk (links, special files, the bytes, the size).
#include "document/AssetPolicy.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <sys/stat.h>

using namespace Lumo::Document;

using namespace Qt::StringLiterals;

class TestAssetPolicy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void requestForm_data();
    void requestForm();
    void onDisk_data();
    void onDisk();
    void devicesAndLinkedFolders();

private:
    void write(const QString &name, const QByteArray &bytes);
    QTemporaryDir m_dir;
    QByteArray m_png;
};

void TestAssetPolicy::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QBuffer buffer(&m_png);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(image.save(&buffer, "PNG"));
    QByteArray jpeg;
    QBuffer jpegBuffer(&jpeg);
    QVERIFY(jpegBuffer.open(QIODevice::WriteOnly));
    QVERIFY(image.save(&jpegBuffer, "JPEG"));

    QVERIFY(QDir(m_dir.path()).mkpath(u"docs/img"_s));
    QVERIFY(QDir(m_dir.path()).mkpath(u"docs2"_s));
    QVERIFY(QDir(m_dir.path()).mkpath(u"home/.ssh"_s));
    write(u"docs/img/shot.png"_s, m_png);
    write(u"docs/photo.png"_s, jpeg);
    write(u"docs/notes.png"_s, "-----BEGIN OPENSSH PRIVATE KEY-----\nsecret\n");
    write(u"docs/drawing.svg"_s, "<?xml version=\"1.0\"?>\n<!-- made by hand -->\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    write(u"docs/comment.svg"_s,
          "<!--" + QByteArray(400, '-') + "-->\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    write(u"docs2/beside.png"_s, m_png);
    write(u"home/.ssh/id_rsa"_s, "-----BEGIN OPENSSH PRIVATE KEY-----\nsecret\n");
    write(u"home/secret.png"_s, m_png);
    const QString docs = m_dir.filePath(u"docs/"_s);
    QVERIFY(QFile::link(u"../home/.ssh/id_rsa"_s, docs + u"key.jpg"_s));
    QVERIFY(QFile::link(m_dir.filePath(u"home/secret.png"_s), docs + u"outside.png"_s));
    QVERIFY(QFile::link(u"/proc/self/environ"_s, docs + u"badge.png"_s));
    QVERIFY(QFile::link(u"/dev/zero"_s, docs + u"zero.png"_s));
    QVERIFY(QFile::link(u"img/shot.png"_s, docs + u"alias.png"_s));
    QCOMPARE(::mkfifo(QFile::encodeName(docs + u"pipe.png"_s).constData(), 0600), 0);
}

void TestAssetPolicy::write(const QString &name, const QByteArray &bytes)
{
    QFile file(m_dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

void TestAssetPolicy::requestForm_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("file");

    QTest::newRow("image") << QUrl(u"mv-asset:///home/u/doc/img.png"_s) << u"/home/u/doc/img.png"_s;
    QTest::newRow("standardised") << QUrl(u"mv-asset:///home/u/doc/../pic/a.JPG"_s)
                                  << u"/home/u/pic/a.JPG"_s;
    QTest::newRow("encoded spaces") << QUrl(u"mv-asset:///a%20b/c%23d.svg"_s) << u"/a b/c#d.svg"_s;
    QTest::newRow("file scheme") << QUrl(u"file:///x/y.gif"_s) << u"/x/y.gif"_s;
    QTest::newRow("audio") << QUrl(u"mv-asset:///m/s.mp3"_s) << u"/m/s.mp3"_s;
    QTest::newRow("video") << QUrl(u"mv-asset:///m/v.webm"_s) << u"/m/v.webm"_s;
    QTest::newRow("text refused") << QUrl(u"mv-asset:///home/u/.ssh/id_rsa.txt"_s) << QString();
    QTest::newRow("markdown refused") << QUrl(u"mv-asset:///home/u/notes.md"_s) << QString();
    QTest::newRow("no extension refused") << QUrl(u"mv-asset:///etc/passwd"_s) << QString();
    QTest::newRow("relative refused") << QUrl(u"mv-asset:img.png"_s) << QString();
    QTest::newRow("other scheme refused") << QUrl(u"https://x/y.png"_s) << QString();
    QTest::newRow("NUL before the extension")
        << QUrl(u"mv-asset:///etc/passwd%00.png"_s) << QString();
    QTest::newRow("line break") << QUrl(u"mv-asset:///etc/a%0A.png"_s) << QString();
    QTest::newRow("escape character") << QUrl(u"mv-asset:///etc/a%1B.png"_s) << QString();
    QTest::newRow("delete") << QUrl(u"mv-asset:///etc/a%7F.png"_s) << QString();
    QTest::newRow("C1 control") << QUrl(u"mv-asset:///etc/a%C2%85.png"_s) << QString();
}

void TestAssetPolicy::requestForm()
{
    QFETCH(QUrl, url);
    QFETCH(QString, file);
    QCOMPARE(AssetPolicy::requestedPath(url).value_or(QString()), file);
}

void TestAssetPolicy::onDisk_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("root");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QByteArray>("mime"); // empty: refused

    const qint64 limit = AssetPolicy::embedLimit;
    QTest::newRow("image below the folder")
        << u"docs/img/shot.png"_s << u"docs"_s << limit << "image/png"_ba;
    QTest::newRow("answered with its real type")
        << u"docs/photo.png"_s << u"docs"_s << limit << "image/jpeg"_ba;
    QTest::newRow("SVG behind a declaration")
        << u"docs/drawing.svg"_s << u"docs"_s << limit << "image/svg+xml"_ba;
    QTest::newRow("SVG behind a long comment")
        << u"docs/comment.svg"_s << u"docs"_s << limit << "image/svg+xml"_ba;
    QTest::newRow("link staying inside")
        << u"docs/alias.png"_s << u"docs"_s << limit << "image/png"_ba;
    QTest::newRow("text named as an image")
        << u"docs/notes.png"_s << u"docs"_s << limit << QByteArray();
    QTest::newRow("link to a key") << u"docs/key.jpg"_s << u"docs"_s << limit << QByteArray();
    QTest::newRow("link to an image outside")
        << u"docs/outside.png"_s << u"docs"_s << limit << QByteArray();
    QTest::newRow("link to the environment")
        << u"docs/badge.png"_s << u"docs"_s << limit << QByteArray();
    QTest::newRow("link to /dev/zero") << u"docs/zero.png"_s << u"docs"_s << limit << QByteArray();
    QTest::newRow("FIFO") << u"docs/pipe.png"_s << u"docs"_s << limit << QByteArray();
    QTest::newRow("a folder sharing the name's start")
        << u"docs2/beside.png"_s << u"docs"_s << limit << QByteArray();
    QTest::newRow("larger than the bound")
        << u"docs/img/shot.png"_s << u"docs"_s << qint64(16) << QByteArray();
    QTest::newRow("missing") << u"docs/gone.png"_s << u"docs"_s << limit << QByteArray();
}

void TestAssetPolicy::onDisk()
{
    QFETCH(QString, file);
    QFETCH(QString, root);
    QFETCH(qint64, limit);
    QFETCH(QByteArray, mime);

    const QStringList roots = AssetPolicy::roots(m_dir.filePath(root + u"/README.md"_s), {});
    const auto result = AssetPolicy::read(m_dir.filePath(file), roots, limit);
    const auto *asset = std::get_if<AssetPolicy::Asset>(&result);
    QCOMPARE(asset ? asset->mimeType : QByteArray(), mime);
    if (asset && mime == "image/png")
        QCOMPARE(asset->data, m_png);
}

void TestAssetPolicy::devicesAndLinkedFolders()
{
    // A device is refused even inside an allowed folder.
    const auto device = AssetPolicy::read(u"/dev/zero"_s, {u"/dev"_s}, 1024);
    QVERIFY(std::holds_alternative<AssetPolicy::Refusal>(device));

    const QString linked = m_dir.filePath(u"linked-docs"_s);
    QVERIFY(QFile::link(m_dir.filePath(u"docs"_s), linked));
    const QStringList roots =
        AssetPolicy::roots(linked + u"/README.md"_s, m_dir.filePath(u"home"_s));
    const QString real = QDir(m_dir.path()).canonicalPath();
    QCOMPARE(roots, (QStringList{real + u"/docs"_s, real + u"/home"_s}));
    const auto result = AssetPolicy::read(linked + u"/img/shot.png"_s, roots, 1 << 20);
    QVERIFY(std::holds_alternative<AssetPolicy::Asset>(result));
}

QTEST_MAIN(TestAssetPolicy)
#include "tst_assetpolicy.moc"

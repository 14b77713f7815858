// The WAV layer on bytes from anywhere: a prompt the user chose, a message a crashed run left behind.
#include "platform/WavFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
QString scratchFile()
{
    const QString dir = QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return dir + QStringLiteral("/fuzz_wav_file.%1.wav").arg(QCoreApplication::applicationPid());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using platform::WavFile;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto sound = WavFile::parse(bytes)) {
        // What we read we can write, and it reads back the same.
        const QByteArray again = WavFile::encode(*sound);
        const auto back = WavFile::parse(again);
        if (!back || back->data != sound->data)
            std::abort();
        (void)WavFile::toLineSound(*sound);
    }

    // A message file as the next start finds it: its sizes put right, then played.
    static const QString path = scratchFile();
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return 0;
    f.close();
    const qint64 audio = WavFile::audioBytes(path);
    const bool repaired = WavFile::repairSizes(path);
    if ((audio >= 0) != repaired)
        std::abort(); // both see a WAV file or neither does
    if (repaired && WavFile::audioBytes(path) != audio)
        std::abort(); // putting the sizes right keeps the sound the file holds
    (void)WavFile::read(path);
    (void)WavFile::readFormat(path);
    return 0;
}

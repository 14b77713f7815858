#include "records/RecordingRepair.h"

#include <QFile>
#include <QtEndian>

#include <unistd.h>

namespace records {

namespace {
quint32 le32(const QByteArray& b, qint64 at) { return qFromLittleEndian<quint32>(b.constData() + at); }

bool looksLikeChunkId(const QByteArray& b, qint64 at)
{
    if (at + 8 > b.size())
        return false;
    for (qint64 i = at; i < at + 4; ++i) {
        const char c = b[i];
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    return true;
}

bool writeSize(QFile& file, qint64 at, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    return file.seek(at) && file.write(bytes, 4) == 4;
}
} // namespace

RecordingState repairRecording(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return RecordingState::NotWave;
    const qint64 length = file.size();
    // Headers and any chunks before the samples lie near the start; the samples themselves are not read.
    const QByteArray head = file.read(qMin<qint64>(length, 64 * 1024));
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return RecordingState::NotWave;

    quint32 blockAlign = 1;
    qint64 pos = 12;
    while (pos + 8 <= head.size()) {
        const QByteArray id = head.mid(pos, 4);
        const quint32 declared = le32(head, pos + 4);
        const qint64 start = pos + 8;
        if (id == "fmt " && start + 14 <= head.size()) {
            blockAlign = qMax<quint32>(1, qFromLittleEndian<quint16>(head.constData() + start + 12));
        } else if (id == "data") {
            qint64 actual = length - start;
            const qint64 declaredEnd = start + qint64(declared);
            // A size the writer never put right: past the end, zero or a placeholder, or short of
            // samples that follow with no further chunk after them.
            bool wrong = declaredEnd > length;
            if (declaredEnd < length) {
                // Bytes after the declared samples: a further chunk, or samples the size never counted.
                file.seek(declaredEnd);
                wrong = !looksLikeChunkId(file.read(8), 0);
            }
            actual -= actual % blockAlign;
            if (actual <= 0)
                return RecordingState::NoAudio;
            if (!wrong)
                return RecordingState::Whole;
            const bool ok = writeSize(file, start - 4, quint32(qMin<qint64>(actual, 0xFFFFFFF0))) &&
                            writeSize(file, 4, quint32(qMin<qint64>(length - 8, 0xFFFFFFF0))) && file.flush() &&
                            ::fsync(file.handle()) == 0;
            return ok ? RecordingState::Repaired : RecordingState::NotWave;
        }
        pos = start + qint64(declared) + (declared & 1);
    }
    // Header chunks with no sample chunk after them: the recording never received audio.
    return pos >= length ? RecordingState::NoAudio : RecordingState::NotWave;
}

} // namespace records

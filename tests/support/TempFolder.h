#pragma once

#include <QString>
#include <QTemporaryDir>

namespace zalttest {

// A temporary folder that is removed with its contents when the object goes away.
class TempFolder {
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    // Writes `contents` as UTF-8 into `name` (relative to the folder); false on failure.
    bool write(const QString &name, const QByteArray &contents) const;

private:
    QTemporaryDir m_dir;
};

} // namespace zalttest

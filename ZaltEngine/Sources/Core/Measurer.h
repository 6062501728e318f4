#pragma once

#include <QElapsedTimer>
#include <QString>

namespace zalt {

// Times a named piece of work from its creation; finish() writes one info line to the engine log.
class Measurer {
public:
    explicit Measurer(QString name);
    // "Measure <name>: <seconds since creation>" at info level.
    void finish() const;

private:
    QString m_name;
    QElapsedTimer m_initTime;
};

} // namespace zalt

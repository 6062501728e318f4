// zalt-eval: evaluates a document and prints what a user would see, as JSON Lines.
//   zalt-eval [--precision N] [--locale ID] [FILE]
// Reads FILE (or standard input) as UTF-8. Exit status 2 when the input cannot be read.
#include "Calculator.h"
#include "DocumentReport.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTextStream>

#include <cstdio>
#include <iostream>

namespace {

int usage()
{
    std::fputs("usage: zalt-eval [--precision N] [--locale ID] [FILE]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int precision = -1;
    QString path;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if ((arg == QLatin1String("--precision") || arg == QLatin1String("--locale")) && i + 1 < args.size()) {
            const QString value = args.at(++i);
            if (arg == QLatin1String("--precision")) {
                bool ok = false;
                precision = value.toInt(&ok);
                if (!ok || precision < 0)
                    return usage();
            } else {
                QLocale::setDefault(QLocale(value));
            }
        } else if (arg.startsWith(QLatin1String("--"))) {
            return usage();
        } else if (path.isEmpty()) {
            path = arg;
        } else {
            return usage();
        }
    }

    QByteArray input;
    if (path.isEmpty()) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            std::fputs("zalt-eval: cannot read standard input\n", stderr);
            return 2;
        }
        input = in.readAll();
    } else {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "zalt-eval: cannot read %s: %s\n", qUtf8Printable(path),
                         qUtf8Printable(in.errorString()));
            return 2;
        }
        input = in.readAll();
    }

    auto calculator = std::make_shared<zalt::Calculator>();
    calculator->initialize();
    const QByteArray report = zalt::documentReport(*calculator, QString::fromUtf8(input), precision);
    std::fwrite(report.constData(), 1, static_cast<size_t>(report.size()), stdout);
    calculator->stop();
    return 0;
}

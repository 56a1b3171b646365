// Build-time helper: renders an SVG drawing to a square PNG of a given size,
// so that the icon's bitmap sizes are made from the one drawing we keep.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

namespace {

// Qt's complaint that a headless build has no runtime directory is noise here.
void QuietHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (!message.startsWith(QLatin1String("QStandardPaths:")))
        std::fprintf(stderr, "%s%s\n", type == QtWarningMsg ? "warning: " : "", qPrintable(message));
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(QuietHandler);
    // No display is needed, and a build machine may have none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    bool sizeOk = false;
    const int size = args.size() == 4 ? args[3].toInt(&sizeOk) : 0;
    if (!sizeOk || size <= 0) {
        std::fprintf(stderr, "usage: velmaris-svg2png INPUT.svg OUTPUT.png SIZE\n");
        return 2;
    }
    QSvgRenderer svg(args[1]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "velmaris-svg2png: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }

    // Keep the drawing's proportions and centre it in the square.
    QSizeF fitted = svg.defaultSize().isEmpty() ? QSizeF(size, size) : QSizeF(svg.defaultSize());
    fitted.scale(size, size, Qt::KeepAspectRatio);
    const QRectF target((size - fitted.width()) / 2, (size - fitted.height()) / 2, fitted.width(), fitted.height());

    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.render(&painter, target);
    painter.end();
    if (!image.save(args[2], "PNG")) {
        std::fprintf(stderr, "velmaris-svg2png: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}

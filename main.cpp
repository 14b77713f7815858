#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvanto"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Orvanto"));
    window.resize(410, 174);
    window.show();
    return QApplication::exec();
}

#include <QApplication>
#include <QLabel>

int main()
{
    int argc = 1;
    char name[] = "Velmora";
    char *argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QLabel l(QStringLiteral("Velmora"));
    l.show();
    return app.exec();
}

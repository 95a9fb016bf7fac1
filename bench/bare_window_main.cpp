// The yardstick of the start-up benchmark: a bare Qt Widgets program that
// builds one dialog with a few controls and ends once its event loop runs.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QDialog dialog;
    auto* column = new QVBoxLayout(&dialog);
    column->addWidget(new QLabel(QStringLiteral("Keyboard"), &dialog));
    column->addWidget(new QPushButton(QStringLiteral("OK"), &dialog));
    dialog.show();
    QTimer::singleShot(0, &application, &QApplication::quit);
    return QApplication::exec();
}

// The floor under `quintrel-cli --version`: a program on QtCore alone that makes its
// application object, prints a version and ends.

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::puts("floor 1.0");
    return 0;
}

// Writes a small sample project of a life story, for pictures of the program's windows:
//   sample_project <file.wfst> [topics]
#include "common/ProjectGenerator.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: sample_project <file.wfst> [topics]\n");
        return 2;
    }
    TProjectOptions options;
    options.Topics = argc > 2 ? QByteArray(argv[2]).toInt() : 16;
    options.StoryTitles = true;
    options.CategoryIcons = true;
    options.DocumentWords = 120;
    TWFDataFile data;
    if (!ProjectGenerator::Generate(data, QString::fromLocal8Bit(argv[1]), options)) {
        std::fprintf(stderr, "sample_project: could not write %s\n", argv[1]);
        return 1;
    }
    data.Close();
    return 0;
}

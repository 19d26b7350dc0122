// The skin library: the interface skins the users may choose, each a resource of type "DXSKINS".
//
// A skin file is UTF-8 text: a header line "PELMAR-SKIN 1", then a Qt style sheet that the skin controller
// applies to the whole application. A skin that gives the widgets a text colour gives the disabled ones their
// own, so that what cannot be clicked looks so. The library lists its skins as "skin name=resource name" entries.
//
// Besides its own skins, the library offers every file "<name>.skin" of the folder named by the environment
// variable SKINS_PASTA_EXTRA, as the skin and resource <name> (read when asked for, unchecked), so that other
// skins can be tried without building the library again.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/general/skins_api.h"

namespace {

struct TSkin {
    const char* Nome;
    const char* Recurso;
    const char* Folha;
};

constexpr TSkin kSkins[] = {
    {"Oceano", "SKIN_OCEANO",
     "QWidget { background-color: #e8f1fa; color: #0b2a4a; }\n"
     "QWidget:disabled { color: #8da3b9; }\n"
     "QHeaderView::section { background-color: #1f5f99; color: white; padding: 2px; }\n"
     "QTableView { alternate-background-color: #d4e6f7; gridline-color: #9dbcd9; }\n"
     "QPushButton { background-color: #2f78bd; color: white; border-radius: 3px; padding: 3px 10px; }\n"
     "QPushButton:disabled { background-color: #c3d3e3; color: #eef3f8; }\n"},
    {"Grafite", "SKIN_GRAFITE",
     "QWidget { background-color: #3a3d41; color: #e6e6e6; }\n"
     "QHeaderView::section { background-color: #25272a; color: #f0f0f0; padding: 2px; }\n"
     "QTableView { alternate-background-color: #45494e; gridline-color: #5b6066; }\n"
     "QLineEdit, QComboBox { background-color: #2b2d30; color: #ffffff; }\n"
     "QWidget:disabled, QLineEdit:disabled, QComboBox:disabled { color: #80858b; }\n"},
    {"Floresta", "SKIN_FLORESTA",
     "QWidget { background-color: #eef5ea; color: #1d3a17; }\n"
     "QHeaderView::section { background-color: #3f7a34; color: white; padding: 2px; }\n"
     "QTableView { alternate-background-color: #dcebd4; gridline-color: #a9c99d; }\n"
     "QWidget:disabled { color: #94a88e; }\n"},
    {"Areia", "SKIN_AREIA",
     "QWidget { background-color: #f7f1e3; color: #4a3b1f; }\n"
     "QHeaderView::section { background-color: #b5924c; color: white; padding: 2px; }\n"
     "QTableView { alternate-background-color: #efe4c8; gridline-color: #d8c596; }\n"
     "QWidget:disabled { color: #b0a283; }\n"},
};

const char kCabecalho[] = "PELMAR-SKIN 1\n";

QString PastaExtra() {
    return qEnvironmentVariable("SKINS_PASTA_EXTRA");
}

QStringList SkinsExtras() {
    const QString pasta = PastaExtra();
    if (pasta.isEmpty()) return {};
    QStringList nomes;
    for (const QFileInfo& f : QDir(pasta).entryInfoList({QStringLiteral("*.skin")}, QDir::Files, QDir::Name))
        nomes << f.completeBaseName();
    return nomes;
}

class TRecursos : public os::TModuleResources {
public:
    bool Find(const QString& type, const QString& name, QByteArray& data) const override {
        if (type.compare(QLatin1String(skins::kTipoRecurso), Qt::CaseInsensitive) != 0) return false;
        for (const TSkin& s : kSkins) {
            if (name.compare(QLatin1String(s.Recurso), Qt::CaseInsensitive) == 0) {
                data = QByteArray(kCabecalho) + s.Folha;
                return true;
            }
        }
        for (const QString& extra : SkinsExtras()) {
            if (name.compare(extra, Qt::CaseInsensitive) != 0) continue;
            QFile arquivo(QDir(PastaExtra()).filePath(extra + QStringLiteral(".skin")));
            if (!arquivo.open(QIODevice::ReadOnly)) return false;
            data = arquivo.readAll();
            return true;
        }
        return false;
    }
};

} // namespace

extern "C" {

void AssignSkins(QStringList& lista) {
    for (const TSkin& s : kSkins)
        lista << QLatin1String(s.Nome) + QLatin1Char('=') + QLatin1String(s.Recurso);
    for (const QString& extra : SkinsExtras())
        lista << extra + QLatin1Char('=') + extra;
}

const os::TModuleResources* ExportHandle() {
    static const TRecursos recursos;
    return &recursos;
}

} // extern "C"

#pragma once

// The point-of-sale fiscal programme's registration row of a state (GER_DADOS_PAF_ECF). The developer's
// registration values of each programme version come from a data file installed with the program
// ($PELMAR_PAF_ECF_FILE, else "paf_ecf.dat" in the program's folder); the registration's private key from a
// key file readable by its owner only ($PELMAR_PAF_ECF_KEY_FILE, else "paf_ecf.key" beside the data file),
// stored enciphered.
//
// Data file: "#" starts a comment line; "[version]" starts the values of a version ("3.2", "4.0", "4.1",
// "5.0"); each value is a line "NAME=value" with NAME one of kCamposRegistro.

#include <QHash>
#include <QString>
#include <QStringList>

namespace dal {
class TSQLConnection;
}

namespace empresa_revenda {

// The values each version's section must give.
extern const QStringList kCamposRegistro;

struct TRegistroPafEcf {
    QHash<QString, QString> Valores;  // by name of kCamposRegistro
    QString ChavePrivada;             // 256 upper-case hexadecimal digits, in the clear (never logged)
};

// The fiscal point-of-sale requirements version (ER-PAF-ECF) a programme version is certified under ("" for an
// unknown one).
QString VersaoErPafEcf(const QString& versao);
// The authorised fiscal printers of a version, one bracketed entry each.
QStringList ImpressorasAutorizadas(const QString& versao);
// Whether the version is written for the state: "4.1" only for "TO", the other known versions always.
bool VersaoGravada(const QString& versao, const QString& uf);

QString ArquivoDadosPafEcf(const QString& pastaPrograma);
QString ArquivoChavePafEcf(const QString& arquivoDados);

// The registration values of a version from the data file and the key file. A missing or unreadable file, a
// missing section or value, or a malformed line raises rtl::Exception naming the file.
TRegistroPafEcf LeRegistroPafEcf(const QString& arquivoDados, const QString& arquivoChave, const QString& versao);

// Replaces the state's row with one of the version: delete and insert in one transaction, every value bound;
// "5.0" also writes NUMERO_CREDENCIAMENTO_UF. A failure rolls back (the state's previous row stays) and
// raises the database's error.
void GravaDadosPafEcf(dal::TSQLConnection* conexao, const QString& uf, const QString& versao,
                      const TRegistroPafEcf& registro);

}  // namespace empresa_revenda

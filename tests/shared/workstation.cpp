/*
 * Writes the set-up files of a shared installation and starts a workstation against them. Connect
 * points the global Aplicacao at this workstation's session object before reading the ini and dat
 * files, and fixes company and dealer 1. It then builds the connection module over the session and
 * the general module over that connection, and the general module's ConexaoOK is the result. The
 * destructor frees the two modules in reverse order and clears the global only if it still points
 * here, so another workstation that took it over keeps it.
 */
#include "tests/shared/workstation.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "utilities/zubo_utils.h"

namespace shared {

namespace {
// Throws on an open or write failure, so set-up stops at the first file that cannot be written;
// Truncate drops anything left from an earlier run.
void write(const QString& path, const QString& text) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text.toUtf8()) < 0)
        throw std::runtime_error(("cannot write " + path).toStdString());
}
} // namespace

void WriteServerFolder(const QString& serverFolder, const QString& database, const QString& password) {
    QDir().mkpath(serverFolder);
    // The server folder, with a trailing slash, is written as the update folder, which is why
    // senhabd.dat is written into that same folder.
    write(QDir(serverFolder).filePath(QStringLiteral("conexao.dat")),
          QStringLiteral("// Shared installation: the database on a Firebird server.\r\n"
                         "[BANCODADOS]=INTERBASE\r\n[DATABASE]=%1\r\n[DIRATUALIZACAO]=%2/\r\n")
              .arg(database, serverFolder));
    write(QDir(serverFolder).filePath(QStringLiteral("senhabd.dat")),
          EmbaralhaTexto(password) + QStringLiteral("\r\n"));
}

void WriteProgramFolder(const QString& programFolder, const QString& serverFolder) {
    QDir().mkpath(programFolder);
    write(QDir(programFolder).filePath(QStringLiteral("brisar.ini")), serverFolder + QStringLiteral("\r\n"));
}

Workstation::Workstation(const QString& programFolder) {
    aplicacao.SetPastaPrograma(programFolder);
    sessao = std::make_unique<cnx::TSessaoConexaoDe<TAplicacao>>(aplicacao);
}

Workstation::~Workstation() {
    geral.reset();
    conexao.reset();
    if (Aplicacao == &aplicacao) Aplicacao = nullptr;
}

bool Workstation::Connect() {
    Aplicacao = &aplicacao;
    if (!aplicacao.AbriArqIni() || !aplicacao.AbriArqDat()) return false;
    aplicacao.SetEmpresa(1);
    aplicacao.SetRevenda(1);
    conexao = std::make_unique<cnx::TdmConexao>(nullptr, sessao.get());
    conexao->PastaPrograma = aplicacao.PastaPrograma();
    aplicacao.dmConexao = conexao.get();
    conexao->AtribuiConexao();
    geral = std::make_unique<TdmGeral>(nullptr, conexao.get());
    return geral->ConexaoOK();
}

} // namespace shared

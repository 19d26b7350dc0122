// The session's set-up files: "brisar.ini" (the server folder), "conexao.dat" (connection settings),
// "senhabd.dat" (the scrambled database password) and "memoria.txt" (the memory ceiling).
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <iterator>
#include <vector>

#include "connection/configuracao_driver.h"
#include "platform/data/connection_failure.h"
#include "platform/os/pending_file.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "session/frm_local_servidor.h"
#include "utilities/private_files.h"
#include "utilities/setup_files.h"
#include "utilities/zubo_utils.h"

namespace {

QString mensagemArquivo(const QString& arquivo) {
    return QStringLiteral("[Erro 2001] Não consegui abrir o arquivo [%1].").arg(arquivo);
}

QString mensagemValor(const QString& arquivo, int linha, const QString& motivo) {
    return QStringLiteral("[Erro 2002] Valor inválido no arquivo [%1], linha %2: %3").arg(arquivo).arg(linha).arg(motivo);
}

// What follows "[Erro 2001]" for "brisar.ini": the file, what was wrong with it (%2) and what it must hold.
QString mensagemIni(const QString& arquivo, const QString& problema) {
    return QStringLiteral("O arquivo [%1] %2: ele deve ter na primeira linha a pasta do servidor, onde fica o "
                          "arquivo [conexao.dat].")
        .arg(SemControle(arquivo), problema);
}

// What follows "[Erro 2001]" for a set-up file that is there but cannot be read: why (a folder, a pipe, over the
// size limit, no permission).
QString motivoLeitura(const QString& motivo) {
    return QStringLiteral("\r\n") + motivo.left(1).toUpper() + motivo.mid(1) + QLatin1Char('.');
}

// Whether something is at the name (a folder, with `pasta`). A name with a NUL character, which junk in a set-up
// file gives, names nothing: the system could not take it.
bool existeNome(const QString& nome, bool pasta = false) {
    if (nome.contains(QChar(0))) return false;
    const QFileInfo info(nome);
    return pasta ? info.isDir() : info.exists();
}

// A line holding control characters (binary junk) is not a setting.
bool linhaLegivel(const QString& linha) {
    for (QChar c : linha)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F)
            return false;
    return true;
}

// The text after the line's first "=", or nothing when the line has none (a malformed line).
bool valorDaLinha(const QString& linha, QString& valor) {
    const qsizetype igual = linha.indexOf(QLatin1Char('='));
    if (igual < 0)
        return false;
    valor = linha.mid(igual + 1);
    return true;
}

enum class Chave {
    BancoDados,
    DataBase,
    Espelhado,
    Redirecionador,
    UsuarioOracle,
    TempoLock,
    LoginPadrao,
    SenhaPadrao,
    DirAtualizacao,
    DirAtualizacaoScript,
    Editor,
    UsuarioPadraoFirebird,
    ModuloDanfe,
    Memoria,
    Idioma,
};

struct DefinicaoChave {
    Chave chave;
    QLatin1StringView texto;
    int tamanho;  // the value is cut to this many characters
};

// The keys of the connection file, in the order they are tested on each line.
constexpr DefinicaoChave kChaves[] = {
    {Chave::BancoDados, QLatin1StringView("[BANCODADOS]"), 20},
    {Chave::DataBase, QLatin1StringView("[DATABASE]"), 100},
    {Chave::Espelhado, QLatin1StringView("[ESPELHADO]"), 100},
    {Chave::Redirecionador, QLatin1StringView("[REDIRECIONADOR]"), 100},
    {Chave::UsuarioOracle, QLatin1StringView("[USUARIO_ORACLE]"), 100},
    {Chave::TempoLock, QLatin1StringView("[TEMPO_LOCK]"), 100},
    {Chave::LoginPadrao, QLatin1StringView("[LOGINPADRAO]"), 100},
    {Chave::SenhaPadrao, QLatin1StringView("[SENHAPADRAO]"), 100},
    {Chave::DirAtualizacao, QLatin1StringView("[DIRATUALIZACAO]"), 100},
    {Chave::DirAtualizacaoScript, QLatin1StringView("[DIRATUALIZACAOSCRIPT]"), 100},
    {Chave::Editor, QLatin1StringView("[EDITOR]"), 100},
    {Chave::UsuarioPadraoFirebird, QLatin1StringView("[USUARIOPADRAOFIREBIRD]"), 3},
    {Chave::ModuloDanfe, QLatin1StringView("[MODULO_DANFE]"), 100},
    {Chave::Memoria, QLatin1StringView("[MEMORIA]"), 100},
    {Chave::Idioma, QLatin1StringView("[IDIOMA]"), 100},
};

struct Atribuicao {
    Chave chave;
    QString valor;
};

}  // namespace

bool TAplicacao::AbriArqIni() {
    const QString arquivo = CaminhoArquivo(PastaPrograma(), QStringLiteral("brisar.ini"));
    FIniLido.clear();
    if (QFileInfo::exists(arquivo)) {
        QString motivo;
        const std::optional<QStringList> linhas = ReadSetUpLines(arquivo, &motivo);
        if (!linhas) {
            Reporta(mensagemArquivo(arquivo) + QStringLiteral("\r\n") +
                    mensagemIni(arquivo, QStringLiteral("não pôde ser lido (%1)").arg(motivo)));
            return false;
        }
        FLocalServidor = linhas->value(0);
        FIniLido = arquivo;
        FIniPrimeiraLinha = FLocalServidor;
        // Empty: nothing but blanks and line ends (control bytes are junk, and told as such).
        const QString texto = linhas->join(QString());
        FIniVazio = std::all_of(texto.cbegin(), texto.cend(),
                                [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
        return true;
    }
    // The prompt needs a screen; without one the first run cannot go on.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        TfrmLocalServidor frm(QApplication::activeWindow());
        if (frm.exec() == QDialog::Accepted) {
            FLocalServidor = frm.LocalServidor();
            try {
                os::WriteWholeFile(arquivo, (FLocalServidor + QLatin1Char('\n')).toUtf8()); // whole or not at all
                return true;
            } catch (const rtl::Exception&) {
            }
        }
    }
    Reporta(mensagemArquivo(arquivo));
    return false;
}

// The connection file as messages name it (a junk server folder is cut).
static QString arquivoConexaoMostrado(const QString& localServidor) {
    return CaminhoArquivo(ValorParaMensagem(localServidor), QStringLiteral("conexao.dat"));
}

QString TAplicacao::OrigemPastaServidor() const {
    if (FIniLido.isEmpty() || FLocalServidor != FIniPrimeiraLinha || existeNome(FLocalServidor, true))
        return QString();
    QString problema;
    if (FIniVazio)
        problema = QStringLiteral("está vazio");
    else if (!linhaLegivel(FLocalServidor))
        problema = QStringLiteral("tem na primeira linha [%1], com caracteres de controle (mostrados como \"?\")")
                       .arg(ValorParaMensagem(FLocalServidor));
    else if (rtl::Trim(FLocalServidor).isEmpty())
        problema = QStringLiteral("tem a primeira linha vazia");
    else
        problema = QStringLiteral("tem na primeira linha [%1], que não é uma pasta existente")
                       .arg(ValorParaMensagem(FLocalServidor));
    return QStringLiteral("\r\n") + mensagemIni(FIniLido, problema);
}

bool TAplicacao::AbriArqDat() {
    const QString arquivo = CaminhoArquivo(FLocalServidor, QStringLiteral("conexao.dat"));
    const QString mostrado = arquivoConexaoMostrado(FLocalServidor);
    bool resultado = false;
    if (existeNome(arquivo)) {
        QString motivo;
        const std::optional<QStringList> linhas = ReadSetUpLines(arquivo, &motivo);
        if (!linhas) {
            Reporta(mensagemArquivo(mostrado) + motivoLeitura(motivo));
        } else if (!LeArquivoConexao(mostrado, *linhas)) {
            return false;  // a value that cannot be used: told, and start-up ends here
        } else {
            resultado = true;
        }
    } else {
        Reporta(mensagemArquivo(mostrado) + OrigemPastaServidor());
    }
    AvisaChaveExposta();
    return LeArquivosAtualizacao() && resultado;
}

bool TAplicacao::LeArquivoConexao(const QString& Arquivo, const QStringList& Linhas) {
    // Every value is checked before any is applied, so a refused file leaves the session as it was.
    std::vector<Atribuicao> atribuicoes;
    bool senhaRecusada = false;
    for (qsizetype n = 0; n < Linhas.size(); ++n) {
        const QString& linha = Linhas[n];
        QString depois;
        if (linha.startsWith(QLatin1String("//")) || !linhaLegivel(linha) || !valorDaLinha(linha, depois))
            continue;
        for (const DefinicaoChave& definicao : kChaves) {
            if (!linha.contains(definicao.texto))
                continue;
            QString valor = depois.left(definicao.tamanho);
            if (definicao.chave == Chave::Idioma) {
                int idioma = 0;
                if (!rtl::TryStrToInt(rtl::Trim(valor), idioma)) {
                    Reporta(mensagemValor(Arquivo, int(n + 1),
                                          QStringLiteral("[IDIOMA] deve ser um número inteiro, não [%1].").arg(valor)));
                    return false;
                }
            } else if (definicao.chave == Chave::SenhaPadrao) {
                // A login password in a shared file is accepted only enciphered; the text itself never
                // reaches a message or a log.
                try {
                    valor = DeCript(rtl::Trim(depois)).left(definicao.tamanho);
                } catch (const rtl::Exception&) {
                    senhaRecusada = true;
                    continue;
                }
            }
            atribuicoes.push_back({definicao.chave, valor});
        }
    }

    FUsuarioPadraoFirebird = true;
    FPorta.clear();
    FDataBase.clear();
    FEspelhado.clear();
    for (const Atribuicao& a : atribuicoes)
        AplicaChave(int(a.chave), a.valor);
    if (FPorta.isEmpty())
        FPorta = QStringLiteral("211");  // no key sets the port
    if (senhaRecusada)
        Reporta(QStringLiteral("O valor de [SENHAPADRAO] no arquivo [%1] não é um valor cifrado válido e foi ignorado.").arg(Arquivo),
                true);
    return true;
}

void TAplicacao::AplicaChave(int ChaveLida, const QString& Valor) {
    switch (Chave(ChaveLida)) {
    case Chave::BancoDados: FBancoDados = Valor; break;
    case Chave::DataBase:
        if (FDataBase.isEmpty())
            FDataBase = Valor;  // the first line wins
        break;
    case Chave::Espelhado:
        if (FEspelhado.isEmpty())
            FEspelhado = Valor;  // the first line wins
        break;
    case Chave::Redirecionador: FRedirecionador = Valor; break;
    case Chave::UsuarioOracle: FUsuarioOracle = Valor; break;
    case Chave::TempoLock: FTempoLock = rtl::StrToIntDef(Valor, -1); break;
    case Chave::LoginPadrao: FLoginPadrao = Valor; break;
    case Chave::SenhaPadrao: FSenhaPadrao = Valor; break;
    case Chave::DirAtualizacao: FDirAtualizacao = Valor; break;
    case Chave::DirAtualizacaoScript: FDirAtualizacaoScript = Valor; break;
    case Chave::Editor: FEditorPadrao = Valor; break;
    case Chave::UsuarioPadraoFirebird:
        FUsuarioPadraoFirebird = rtl::UpperCase(rtl::Trim(Valor)) != QLatin1String("NAO");
        break;
    case Chave::ModuloDanfe: FModuloDanfe = Valor; break;
    case Chave::Memoria: AplicaMemoria(Valor); break;
    case Chave::Idioma: FIdioma = rtl::StrToInt(rtl::Trim(Valor)); break;
    }
}

void TAplicacao::AplicaMemoria(const QString& Valor) {
    const int pct = rtl::StrToIntDef(Valor, 85);
    FPctMaxMemoriaUsada = pct < 10 ? 85 : pct;
}

QString TAplicacao::ArquivoSenhas() const {
    return FDirAtualizacao.isEmpty() ? QString() : CaminhoArquivo(FDirAtualizacao, QStringLiteral("senhabd.dat"));
}

bool TAplicacao::LeArquivosAtualizacao() {
    FSenhaLida = false;
    if (FDirAtualizacao.isEmpty())
        return true;

    const QString senhas = ArquivoSenhas();
    QString motivo;
    if (existeNome(senhas)) {
        const std::optional<QStringList> linhas = ReadSetUpLines(senhas, &motivo);
        if (!linhas) {
            Reporta(mensagemArquivo(senhas) + motivoLeitura(motivo));
            return false;
        }
        AvisaArquivoExposto(senhas);
        // A first line that is no text at all (binary junk) is not a scrambled password: a connection with
        // another password would only fail later without naming the file.
        const QString primeira = linhas->value(0);
        if (!linhaLegivel(primeira)) {
            Reporta(mensagemValor(senhas, 1, QStringLiteral("a senha embaralhada tem caracteres de controle.")));
            return false;
        }
        try {
            FSenhadoBanco = DesembaralhaTexto(primeira);
            FSenhaLida = true;
        } catch (const rtl::Exception& e) {
            Reporta(mensagemValor(senhas, 1, e.Message));
            return false;
        }
    }

    const QString memoria = CaminhoArquivo(FDirAtualizacao, QStringLiteral("memoria.txt"));
    if (existeNome(memoria)) {
        const std::optional<QStringList> linhas = ReadSetUpLines(memoria, &motivo);
        if (!linhas) {
            Reporta(mensagemArquivo(memoria) + motivoLeitura(motivo));
            return false;
        }
        const QString primeira = linhas->value(0);
        QString valor;
        if (primeira.contains(QLatin1String("[MEMORIA]")) && linhaLegivel(primeira) && valorDaLinha(primeira, valor))
            AplicaMemoria(valor.left(100));
    }
    return true;
}

void TAplicacao::AvisaChaveExposta() {
    QString chave;
    try {
        chave = ArquivoChaveCript();
    } catch (const rtl::Exception&) {
        return;  // without the utility library there is no key to read; its own use says why
    }
    if (QFileInfo::exists(chave)) AvisaArquivoExposto(chave);
}

bool TAplicacao::ConfereConexao() {
    const QString tipos = QStringLiteral("ORACLE, INTERBASE, DB2 ou SQLSERVER");
    QString motivo;
    if (FBancoDados.isEmpty())
        motivo = QStringLiteral("a chave [BANCODADOS] não foi encontrada ou está vazia: informe o tipo do banco de "
                                "dados (%1).")
                     .arg(tipos);
    else if (!cnx::TipoBancoConhecido(FBancoDados))
        motivo = QStringLiteral("a chave [BANCODADOS] tem o valor [%1], que não é um tipo de banco de dados (%2).")
                     .arg(FBancoDados, tipos);
    else if (rtl::Trim(FDataBase).isEmpty())
        motivo = QStringLiteral("a chave [DATABASE] não foi encontrada ou está vazia: informe o banco de dados.");
    if (motivo.isEmpty())
        return true;
    Reporta(QStringLiteral("[Erro 2002] Arquivo [%1]: %2").arg(arquivoConexaoMostrado(FLocalServidor), motivo));
    return false;
}

QString TAplicacao::DescreveFalhaConexao(const QString& Causa) const {
    const QString servidor = dal::ServerOfDatabase(FDataBase);
    const QString senhas = ArquivoSenhas();
    QString motivo;
    switch (dal::ClassifyConnectionFailure(Causa)) {
    case dal::TConnectionFailure::LoginRefused:
        if (FSenhaLida)
            motivo = QStringLiteral("o servidor recusou a senha lida do arquivo [%1].").arg(senhas);
        else if (senhas.isEmpty())
            motivo = QStringLiteral("o servidor recusou a conexão sem senha: o arquivo [%1] não informa a pasta de "
                                    "atualização ([DIRATUALIZACAO]), onde fica o arquivo de senha [senhabd.dat].")
                         .arg(arquivoConexaoMostrado(FLocalServidor));
        else
            motivo = QStringLiteral("o servidor recusou a conexão sem senha: o arquivo de senha [%1] não existe.")
                         .arg(senhas);
        break;
    case dal::TConnectionFailure::Unreachable:
        motivo = servidor.isEmpty()
                     ? QStringLiteral("a conexão com o banco de dados falhou.")
                     : QStringLiteral("nenhum servidor de banco de dados atendeu em [%1] (parado, ou endereço ou "
                                      "porta errados).")
                           .arg(ValorParaMensagem(servidor));
        break;
    case dal::TConnectionFailure::CannotOpen:
        motivo = servidor.isEmpty()
                     ? QStringLiteral("o arquivo do banco de dados não pôde ser aberto (não existe, sem permissão ou "
                                      "em uso por outro programa).")
                     : QStringLiteral("o servidor [%1] não conseguiu abrir o arquivo do banco de dados.")
                           .arg(ValorParaMensagem(servidor));
        break;
    case dal::TConnectionFailure::Other:
        break;
    }
    const QString banco = QStringLiteral("Banco de dados [%1]").arg(ValorParaMensagem(FDataBase));
    return motivo.isEmpty() ? banco + QLatin1Char('.') : banco + QStringLiteral(": ") + motivo;
}

// The session's set-up files: "brisar.ini" (the server folder), "conexao.dat" (connection settings),
// "senhabd.dat" (the scrambled database password) and "memoria.txt" (the memory ceiling).
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <iterator>
#include <vector>

#include "platform/os/pending_file.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "session/frm_local_servidor.h"
#include "utilities/private_files.h"
#include "utilities/zubo_utils.h"

namespace {

QString mensagemArquivo(const QString& arquivo) {
    return QStringLiteral("[Erro 2001] Não consegui abrir o arquivo [%1].").arg(arquivo);
}

QString mensagemValor(const QString& arquivo, int linha, const QString& motivo) {
    return QStringLiteral("[Erro 2002] Valor inválido no arquivo [%1], linha %2: %3").arg(arquivo).arg(linha).arg(motivo);
}

// The lines of a text file, without their ends (CR LF, LF or CR). The files come from Windows
// installations (8-bit code page) or from this system (UTF-8): text that is not valid UTF-8 is read as
// windows-1252. False when the file cannot be read.
bool leLinhas(const QString& arquivo, QStringList& linhas) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString texto = utf8.decode(bytes);
    if (utf8.hasError())
        texto = QStringDecoder("windows-1252").decode(bytes);
    if (texto.startsWith(QChar(0xFEFF)))
        texto.remove(0, 1);
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    linhas = texto.split(QLatin1Char('\n'));
    if (texto.endsWith(QLatin1Char('\n')))
        linhas.removeLast();  // the last line's end opens no further line
    return true;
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
    if (QFileInfo::exists(arquivo)) {
        QStringList linhas;
        if (!leLinhas(arquivo, linhas)) {
            Reporta(mensagemArquivo(arquivo));
            return false;
        }
        FLocalServidor = linhas.value(0);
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

bool TAplicacao::AbriArqDat() {
    const QString arquivo = CaminhoArquivo(FLocalServidor, QStringLiteral("conexao.dat"));
    bool resultado = false;
    if (QFileInfo::exists(arquivo)) {
        QStringList linhas;
        if (!leLinhas(arquivo, linhas)) {
            Reporta(mensagemArquivo(arquivo));
        } else if (!LeArquivoConexao(arquivo, linhas)) {
            return false;  // a value that cannot be used: told, and start-up ends here
        } else {
            resultado = true;
        }
    } else {
        Reporta(mensagemArquivo(arquivo));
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

bool TAplicacao::LeArquivosAtualizacao() {
    if (FDirAtualizacao.isEmpty())
        return true;

    const QString senhas = CaminhoArquivo(FDirAtualizacao, QStringLiteral("senhabd.dat"));
    if (QFileInfo::exists(senhas)) {
        AvisaArquivoExposto(senhas);
        QStringList linhas;
        if (!leLinhas(senhas, linhas)) {
            Reporta(mensagemArquivo(senhas));
            return false;
        }
        const QString primeira = linhas.value(0);
        if (linhaLegivel(primeira)) {
            try {
                FSenhadoBanco = DesembaralhaTexto(primeira);
            } catch (const rtl::Exception& e) {
                Reporta(mensagemValor(senhas, 1, e.Message));
                return false;
            }
        }
    }

    const QString memoria = CaminhoArquivo(FDirAtualizacao, QStringLiteral("memoria.txt"));
    if (QFileInfo::exists(memoria)) {
        QStringList linhas;
        if (!leLinhas(memoria, linhas)) {
            Reporta(mensagemArquivo(memoria));
            return false;
        }
        const QString primeira = linhas.value(0);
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

/*
 * Reads a programme version's point-of-sale registration values from a sectioned text file and a
 * separate private-key file, then writes them as a state's row of GER_DADOS_PAF_ECF.
 * LeRegistroPafEcf parses and validates the file into a TRegistroPafEcf. GravaDadosPaf takes that
 * record and adds the values derived from the version: the requirements version, the authorised
 * printers and the file/MD5 list. It enciphers the private key and replaces the state's row inside
 * a single transaction. Every failure is raised through Falha as an rtl::Exception that names the
 * offending file.
 */
#include "shell/empresa_revenda/dados_paf_ecf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/data/param.h"
#include "platform/data/run_in_transaction.h"
#include "platform/data/sql_connection.h"
#include "platform/rtl/exceptions.h"
#include "utilities/zubo_utils.h"

namespace empresa_revenda {

// Every name here must be given a non-empty value in the chosen version's section. A key line in
// any section must also be one of these names, or the whole file is rejected.
const QStringList kCamposRegistro{
    QStringLiteral("LAUDO_MD5"),
    QStringLiteral("CNPJ_EMPRESA_DESENV"),
    QStringLiteral("INSCR_ESTADUAL_DESENV"),
    QStringLiteral("INSCR_MUNICIPAL_DESENV"),
    QStringLiteral("RAZAO_SOCIAL_DESENV"),
    QStringLiteral("ENDERECO_DESENV"),
    QStringLiteral("TELEFONE_DESENV"),
    QStringLiteral("NOME_PARA_CONTATO_DESENV"),
    QStringLiteral("NOME_COMERCIAL_PAF_ECF"),
    QStringLiteral("PRINCIPAL_ARQUIVO_EXE"),
    QStringLiteral("MD5_FRENTE_CAIXA_EXE"),
    QStringLiteral("ARQUIVO_DADOS_DESENV"),  // the developer-data file, last of the file list
    QStringLiteral("CODIGO_MD5"),
    QStringLiteral("CHAVE_PUBLICA"),
};

namespace {

// Joins the lines of the multi-line columns (the file/MD5 list and the printer list).
const QString kQuebra = QStringLiteral("\r\n");

// Every message starts with the file name in brackets, for example "Dados de registro do PAF-ECF
// [/opt/paf_ecf.dat]: arquivo não encontrado.".
[[noreturn]] void Falha(const QString& arquivo, const QString& motivo) {
    throw rtl::Exception(QStringLiteral("Dados de registro do PAF-ECF [%1]: %2").arg(arquivo, motivo));
}

// oque names the kind of file in the message ("arquivo" or "arquivo de chave"). Existence is
// checked before opening, so a missing file gets its own message instead of the open error.
QByteArray LeArquivo(const QString& arquivo, const QString& oque) {
    QFile f(arquivo);
    if (!f.exists()) Falha(arquivo, oque + QStringLiteral(" não encontrado."));
    if (!f.open(QIODevice::ReadOnly)) Falha(arquivo, oque + QStringLiteral(" não pode ser lido: ") + f.errorString());
    return f.readAll();
}

// The length must equal digitos exactly, so an empty text fails even though the pattern accepts
// zero digits. Case is strict: "ABC1" fails when lower case is asked for.
bool Hexadecimal(const QString& texto, int digitos, bool maiusculas) {
    static const QRegularExpression maius(QStringLiteral("^[0-9A-F]*$")), minus(QStringLiteral("^[0-9a-f]*$"));
    return texto.size() == digitos && (maiusculas ? maius : minus).match(texto).hasMatch();
}

}  // namespace

// 4.1 and 5.0 share one requirements version. Any other text, including "", yields an empty
// string, and VersaoGravada treats that as unknown.
QString VersaoErPafEcf(const QString& versao) {
    if (versao == QLatin1String("3.2")) return QStringLiteral("01.11");
    if (versao == QLatin1String("4.0")) return QStringLiteral("02.01");
    if (versao == QLatin1String("4.1") || versao == QLatin1String("5.0")) return QStringLiteral("02.03");
    return {};
}

QStringList ImpressorasAutorizadas(const QString& versao) {
    QStringList l{
        QStringLiteral("[03.08.01 ECF-IF BEMATECH MP-2000 TH FI até a 03.08.06 ECF-IF BEMATECH MP-2000 TH FI ] "),
        QStringLiteral("[03.09.01 ECF-IF BEMATECH MP-2100 TH FI até a03.09.04 ECF-IF BEMATECH MP-2100 TH FI]"),
        QStringLiteral("[03.17.01 ECF-IF BEMATECH MP-6000 TH FI até a03.17.05 ECF-IF BEMATECH MP-6000 TH FI]"),
        QStringLiteral("[03.18.01 ECF-IF BEMATECH MP-6100 TH FI]"),
        QStringLiteral("[03.18.02 ECF-IF BEMATECH MP-6100 TH FI]"),
        QStringLiteral("[03.19.01 ECF-IF BEMATECH MP-3000 TH FI até a03.19.03 ECF-IF BEMATECH MP-3000 TH FI]"),
        QStringLiteral("[03.20.01 ECF-IF BEMATECH MP-7000 TH FI]"),
        QStringLiteral("[03.20.01 ECF-IF BEMATECH MP-4200 TH FI]"),
        QStringLiteral("[03.21.01 ECF-IF BEMATECH MP-4000 TH FI]"),
    };
    // Index 7 is the eighth entry, the second line with code 03.20.01. Version 3.2 lists the other
    // eight, so reordering the list changes which printer is dropped.
    if (versao == QLatin1String("3.2")) l.removeAt(7);
    return l;
}

// A version that VersaoErPafEcf does not know is never written, whatever the state.
bool VersaoGravada(const QString& versao, const QString& uf) {
    if (versao == QLatin1String("4.1")) return uf == QLatin1String("TO");
    return !VersaoErPafEcf(versao).isEmpty();
}

// A non-empty environment variable wins over the default file in the program folder.
QString ArquivoDadosPafEcf(const QString& pastaPrograma) {
    const QString definido = qEnvironmentVariable("PELMAR_PAF_ECF_FILE");
    return definido.isEmpty() ? QDir(pastaPrograma).filePath(QStringLiteral("paf_ecf.dat")) : definido;
}

// The default key file sits in the folder of the data file actually used, which may be one named
// by the environment.
QString ArquivoChavePafEcf(const QString& arquivoDados) {
    const QString definido = qEnvironmentVariable("PELMAR_PAF_ECF_KEY_FILE");
    return definido.isEmpty() ? QFileInfo(arquivoDados).dir().filePath(QStringLiteral("paf_ecf.key")) : definido;
}

// Parses the whole file, keeps only the lines of the section named versao, then checks presence,
// the MD5 formats, the public key and finally the private key file.
TRegistroPafEcf LeRegistroPafEcf(const QString& arquivoDados, const QString& arquivoChave, const QString& versao) {
    const QString texto = QString::fromUtf8(LeArquivo(arquivoDados, QStringLiteral("arquivo")));
    TRegistroPafEcf r;
    QString secao;
    bool achou = false;
    // Splitting on "\n" alone still handles CRLF files, because trimmed() below removes the
    // trailing "\r".
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    for (int n = 0; n < linhas.size(); ++n) {
        const QString linha = linhas[n].trimmed();
        if (linha.isEmpty() || linha.startsWith(QLatin1Char('#'))) continue;
        if (linha.startsWith(QLatin1Char('[')) && linha.endsWith(QLatin1Char(']'))) {
            secao = linha.mid(1, linha.size() - 2).trimmed();
            // achou latches: once the wanted section header has been seen it stays true. A second
            // header with the same version adds its values to the same record.
            achou = achou || secao == versao;
            continue;
        }
        // igual > 0 rejects both a line without "=" and a line that starts with "=", such as
        // "=abc", because the name would be empty.
        const int igual = linha.indexOf(QLatin1Char('='));
        const QString nome = igual > 0 ? linha.left(igual).trimmed() : QString();
        // A line before any section header also fails here, since secao is still empty. The
        // reported line number is 1-based.
        if (nome.isEmpty() || !kCamposRegistro.contains(nome) || secao.isEmpty())
            Falha(arquivoDados, QStringLiteral("linha %1 inválida: %2").arg(n + 1).arg(linha));
        // A name repeated within the section keeps its last value. The value is everything after
        // the first "=", so it may itself contain "=".
        if (secao == versao) r.Valores.insert(nome, linha.mid(igual + 1).trimmed());
    }
    if (!achou) Falha(arquivoDados, QStringLiteral("versão %1 não informada.").arg(versao));
    for (const QString& campo : kCamposRegistro)
        if (r.Valores.value(campo).isEmpty())
            Falha(arquivoDados, QStringLiteral("%1 não informado para a versão %2.").arg(campo, versao));
    // Both MD5 values must be exactly 32 lower-case hexadecimal digits.
    for (const char* md5 : {"MD5_FRENTE_CAIXA_EXE", "CODIGO_MD5"})
        if (!Hexadecimal(r.Valores.value(QLatin1String(md5)), 32, false))
            Falha(arquivoDados, QStringLiteral("%1 da versão %2 deve ter 32 dígitos hexadecimais minúsculos.")
                                    .arg(QLatin1String(md5), versao));
    if (!Hexadecimal(r.Valores.value(QStringLiteral("CHAVE_PUBLICA")), 256, true))
        Falha(arquivoDados,
              QStringLiteral("CHAVE_PUBLICA da versão %1 deve ter 256 dígitos hexadecimais maiúsculos.").arg(versao));

    // The private key: its file readable by its owner only.
    const QFileInfo info(arquivoChave);
    const QByteArray chave = LeArquivo(arquivoChave, QStringLiteral("arquivo de chave"));
    // Any group or other read or write bit fails, so mode 0640 is refused while 0600 or 0400
    // passes. Owner and execute bits are not checked.
    if (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                              QFileDevice::WriteOther))
        Falha(arquivoChave, QStringLiteral("o arquivo de chave deve ser acessível somente ao seu dono (modo 0600)."));
    // The key is taken as Latin-1 and trimmed, so a trailing newline in the file does not break
    // the 256-digit check.
    r.ChavePrivada = QString::fromLatin1(chave).trimmed();
    if (!Hexadecimal(r.ChavePrivada, 256, true))
        Falha(arquivoChave, QStringLiteral("a chave privada deve ter 256 dígitos hexadecimais maiúsculos."));
    return r;
}

// The header describes what this does; the steps below build the column list and its bound
// parameters together, so the two can never fall out of step.
void GravaDadosPafEcf(dal::TSQLConnection* conexao, const QString& uf, const QString& versao,
                      const TRegistroPafEcf& registro) {
    const auto& v = registro.Valores;
    const auto valor = [&](const char* campo) { return v.value(QLatin1String(campo)); };
    const QString md5Exe = valor("MD5_FRENTE_CAIXA_EXE"), md5Dados = valor("CODIGO_MD5");
    // With PRINCIPAL_ARQUIVO_EXE "pdv.exe" and ARQUIVO_DADOS_DESENV "dados.txt" this gives
    // "pdv.exe: \r\n<exe md5>\r\ndados.txt: \r\n<data md5>". ARQUIVO_DADOS_DESENV has no column of
    // its own and reaches the table only here.
    const QString arquivos = valor("PRINCIPAL_ARQUIVO_EXE") + QStringLiteral(": ") + kQuebra + md5Exe + kQuebra +
                             valor("ARQUIVO_DADOS_DESENV") + QStringLiteral(": ") + kQuebra + md5Dados;
    const QString chavePrivada = Cript(registro.ChavePrivada);
    const bool credenciamento = versao == QLatin1String("5.0");

    QStringList colunas;
    dal::TParams params;
    // Each column is bound as a string parameter of the same name, and colunas keeps their order
    // for the insert.
    const auto poe = [&](const QString& coluna, const QString& texto) {
        colunas << coluna;
        params.CreateParam(dal::ftString, coluna)->SetValue(texto);
    };
    // These nine values go to columns with the same names as their keys.
    for (const char* campo : {"LAUDO_MD5", "CNPJ_EMPRESA_DESENV", "INSCR_ESTADUAL_DESENV", "INSCR_MUNICIPAL_DESENV",
                              "RAZAO_SOCIAL_DESENV", "ENDERECO_DESENV", "TELEFONE_DESENV", "NOME_PARA_CONTATO_DESENV",
                              "NOME_COMERCIAL_PAF_ECF"})
        poe(QLatin1String(campo), valor(campo));
    poe(QStringLiteral("VERSAO"), versao);
    poe(QStringLiteral("MD5_FRENTE_CAIXA_EXE"), md5Exe);
    poe(QStringLiteral("PRINCIPAL_ARQUIVO_EXE"), valor("PRINCIPAL_ARQUIVO_EXE"));
    poe(QStringLiteral("CODIGO_MD5"), md5Dados);
    poe(QStringLiteral("OUTROS_ARQ_ECE_COD_MD5"), arquivos);
    poe(QStringLiteral("VERSAO_ER_PAF_ECF"), VersaoErPafEcf(versao));
    poe(QStringLiteral("RELACAO_ECF_AUTORIZADOS"), ImpressorasAutorizadas(versao).join(kQuebra));
    poe(QStringLiteral("CHAVE_PUBLICA"), valor("CHAVE_PUBLICA"));
    poe(QStringLiteral("CHAVE_PRIVADA"), chavePrivada);
    poe(QStringLiteral("UF"), uf);
    // Nineteen columns are written for every version, and twenty for 5.0.
    if (credenciamento) poe(QStringLiteral("NUMERO_CREDENCIAMENTO_UF"), RetornaCredenciamentoUF(uf, versao));
    // For columns A and B this builds "insert into GER_DADOS_PAF_ECF (A, B) values (:A, :B)".
    const QString insert = QStringLiteral("insert into GER_DADOS_PAF_ECF (") + colunas.join(QStringLiteral(", ")) +
                           QStringLiteral(") values (:") + colunas.join(QStringLiteral(", :")) + QStringLiteral(")");

    // The delete binds its own UF parameter, separate from the insert's. If either statement
    // fails, the whole transaction fails and neither change is kept.
    dal::RunInTransaction(conexao, [&] {
        conexao->Execute(QStringLiteral("delete from GER_DADOS_PAF_ECF where UF = :UF"),
                         dal::NamedParams({{"UF", uf}}));
        conexao->Execute(insert, params);
    });
}

}  // namespace empresa_revenda

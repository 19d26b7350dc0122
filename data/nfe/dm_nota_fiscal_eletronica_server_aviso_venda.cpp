// The sales notice of a new vehicle to the maker's dealer channel: a fixed-width file of a header, one detail
// and a trailer line, or the list of what keeps it from being built, left as a message to the salesperson.
#include <QFile>
#include <QStringEncoder>
#include <cmath>

#include "data/general/consulta_servidor.h"
#include "data/general/mensagem_interna.h"
#include "data/nfe/dm_nota_fiscal_eletronica_server.h"
#include "platform/data/run_in_transaction.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

// Every line of the file is 700 characters wide. The header and the trailer are padded or cut to
// this width, while the detail line is only checked against it.
constexpr int kLarguraLinha = 700;
const QString kCRLF = QStringLiteral("\r\n");

// Whole number, zero-filled on the left; a longer number is written whole.
QString Digitos(double valor, int largura) {
    // std::llround rounds halves away from zero, so Digitos(1234.5, 8) gives "00001235". Because
    // rightJustified is not told to truncate, 123456789 at width 8 stays all nine digits.
    return QString::number(std::llround(valor)).rightJustified(largura, QLatin1Char('0'));
}
// Scales to cents before rounding, so Centavos(1500.756, 11) gives 150075.6, which rounds to
// "00000150076".
QString Centavos(double valor, int largura) { return Digitos(valor * 100.0, largura); }
// The last digits of a number zero-filled to a wider width (as the maker's layout takes them).
QString Ultimos(double valor, int preenchido, int largura) { return Digitos(valor, preenchido).right(largura); }
// Trimmed, left-aligned and filled with blanks; cut to the width only where the layout says so.
QString Texto(const QString& valor, int largura, bool corta = false) {
    // Trimming comes first, so " SP " at width 2 becomes "SP". When corta is false, a longer text
    // keeps its full length and widens the line.
    QString t = valor.trimmed();
    if (corta) t = t.left(largura);
    return t.leftJustified(largura, QLatin1Char(' '));
}
QString Data(const QVariant& valor) {
    const QDateTime d = valor.toDateTime();
    // A null or unparsable date becomes eight zeros, and the checks below treat that as "not
    // given".
    return valor.isNull() || !d.isValid() ? QStringLiteral("00000000") : d.toString(QStringLiteral("ddMMyyyy"));
}
QString Endereco(const QVariantMap& r, const QString& sufixo) {
    // The three parts are joined with single blanks even when a part is empty. For example, "RUA",
    // "A" and an empty complement give "RUA A ", and Texto then trims the trailing blank.
    return r.value("TIPOVIA_" + sufixo).toString().trimmed() + QLatin1Char(' ') +
           r.value("LOGRADOURO_" + sufixo).toString().trimmed() + QLatin1Char(' ') +
           r.value("COMPLEMENTO_" + sufixo).toString().trimmed();
}
// An empty string is not treated as all zeros; "000" counts, "010" does not.
bool SoZeros(const QString& s) { return !s.isEmpty() && s.count(QLatin1Char('0')) == s.size(); }

// The first row of a query with bound parameters, by column name (empty when there is none).
QVariantMap Linha(TSQLConnection* conexao, const QString& sql, const QVariantMap& parametros) {
    TSQLDataSet sds;
    sds.SetSQLConnection(conexao);
    sds.SetCommandText(sql);
    // Each map key is bound to the parameter of the same name, so every key must appear as :KEY in
    // the SQL.
    for (auto it = parametros.begin(); it != parametros.end(); ++it) sds.ParamByName(it.key())->SetValue(it.value());
    sds.Open();
    QVariantMap linha;
    // Only the first row is read. When there is no row, the map stays empty, and callers' value()
    // calls return an invalid QVariant that reads as "", 0 or 0.0.
    if (!sds.Eof())
        for (int i = 0; i < sds.Fields().Count(); ++i) {
            TField* f = sds.Fields()[i];
            // A null column is stored as an invalid QVariant, so it reads the same as a column the
            // query did not return.
            linha.insert(f->FieldName, f->IsNull() ? QVariant() : f->Value());
        }
    sds.Close();
    return linha;
}

QString HoraArquivo(const QDateTime& t) { return t.toString(QStringLiteral("HHmmss")); }
QString NomeArquivo(const QDateTime& t) {
    // The name is "AV", the time, then the day of the year in three digits. For example, 14:05:09
    // on 1 February gives "AV140509.032".
    return QStringLiteral("AV") + HoraArquivo(t) + QLatin1Char('.') +
           QString::number(t.date().dayOfYear()).rightJustified(3, QLatin1Char('0'));
}

}  // namespace

void TdmNotaFiscalEletronicaServer::VerificaAvisoDeVenda(const QString& PVeiculo, const QString& PEmpresa,
                                                         const QString& PRevenda, const QString& PNroNota,
                                                         const QString& PContadorNota, const QString& PSerieNota,
                                                         const QString& PTipoTransacao, const QString& PContato,
                                                         QString& pNomeArqConn, std::unique_ptr<QBuffer>& pArqConn) {
    const QVariantMap aviso =
        Linha(FSQLConnection, QStringLiteral("SELECT EMPRESA FROM GMC_AVISO_VENDA WHERE EMPRESA = :EMPRESA AND VEICULO = :VEICULO"),
              {{"EMPRESA", rtl::StrToIntDef(PEmpresa, 0)}, {"VEICULO", PVeiculo}});
    // Nothing is built unless the vehicle already has a notice row for this company.
    if (aviso.isEmpty()) return;
    const rtl::TDateTime agora = rtl::Now();
    const rtl::TDateTime providencia =
        std::floor(Aplicacao->DataProcessamento()) + (agora - std::floor(agora));
    // The date passes as text and is parsed back in GravaAvisoDeVenda. The returned problem list
    // is not used here, so problems reach the user only through the internal message.
    GravaAvisoDeVenda(rtl::DateTimeToStr(providencia), PEmpresa, PRevenda, PVeiculo, PNroNota, PContadorNota,
                      PSerieNota, PTipoTransacao, PContato, pNomeArqConn, pArqConn);
}

QString TdmNotaFiscalEletronicaServer::GravaAvisoDeVenda(
    const QString& Data_Providencia, const QString& PEmpresa, const QString& PRevenda, const QString& PVeiculo,
    const QString& PNroNota, const QString& PContadorNota, const QString& PSerieNota, const QString& PTipoTransacao,
    const QString& /*PContato*/, QString& pNomeArqConn, std::unique_ptr<QBuffer>& pArqConn) {
    TSQLConnection* c = FSQLConnection;
    const int empresa = rtl::StrToIntDef(PEmpresa, 0);
    const int revenda = rtl::StrToIntDef(PRevenda, 0);
    // This is the generation time. It may move forward below to find a free file name, and its
    // date is what gets written to DTA_GERACAO.
    QDateTime geracao = rtl::ToQDateTime(rtl::StrToDateTime(Data_Providencia));

    // 1. Gates.
    const QVariantMap veiculo = Linha(
        c, QStringLiteral("SELECT * FROM VEI_VEICULO WHERE EMPRESA = :EMPRESA AND VEICULO = :VEICULO"),
        {{"EMPRESA", empresa}, {"VEICULO", PVeiculo}});
    // A used vehicle returns an empty string without writing anything or touching the output
    // parameters.
    if (veiculo.value("NOVO_USADO").toString() == QLatin1String("U")) return {};
    const QString tipoSaida = veiculo.value("TIPO_TRANSACAO_NFSAIDA").toString().trimmed();
    if (tipoSaida.isEmpty()) return {};
    const QVariantMap tipo =
        Linha(c, QStringLiteral("SELECT SUBTIPO_TRANSACAO FROM FAT_TIPO_TRANSACAO WHERE TIPO_TRANSACAO = :TIPO"),
              {{"TIPO", tipoSaida}});
    // A transaction type with no FAT_TIPO_TRANSACAO row does not stop the notice; only a subtype
    // other than "N" does.
    if (!tipo.isEmpty() && tipo.value("SUBTIPO_TRANSACAO").toString() != QLatin1String("N")) return {};

    // 2.-7. Reads.
    const QString letraUso = veiculo.value("TIPO_VEICULO").toString() == QLatin1String("P") ? QStringLiteral("P")
                                                                                             : QStringLiteral("C");
    // If the invoice is not found, contato is invalid, and every later query keyed on the contact
    // binds a null.
    const QVariantMap nota = Linha(
        c,
        QStringLiteral("SELECT CONTATO, DTA_ENTRADA_SAIDA, NUMERO_NOTA_FISCAL, TOT_NOTA_FISCAL FROM FAT_MOVIMENTO_CAPA "
                       "WHERE EMPRESA = :EMPRESA AND REVENDA = :REVENDA AND TIPO_TRANSACAO = :TIPO AND "
                       "NUMERO_NOTA_FISCAL = :NUMERO AND SERIE_NOTA_FISCAL = :SERIE AND CONTADOR = :CONTADOR"),
        {{"EMPRESA", empresa},
         {"REVENDA", revenda},
         {"TIPO", PTipoTransacao},
         {"NUMERO", rtl::StrToIntDef(PNroNota, 0)},
         {"SERIE", PSerieNota},
         {"CONTADOR", rtl::StrToIntDef(PContadorNota, 0)}});
    const QVariant contato = nota.value("CONTATO");
    const QVariantMap base{{"EMPRESA", empresa}, {"REVENDA", revenda}, {"CONTATO", contato}};
    // This is "S" when any proposal of the contact has an evaluation. It is stored by the update
    // at the end; the file itself uses the VEICULO_TROCA already stored in the notice row.
    const QString letraTroca =
        Linha(c,
              QStringLiteral("SELECT FIRST 1 P.PROPOSTA FROM VEI_PROPOSTA P JOIN VEI_AVALIACAO_PROPOSTA AP ON "
                             "AP.EMPRESA = P.EMPRESA AND AP.REVENDA = P.REVENDA AND AP.PROPOSTA = P.PROPOSTA "
                             "WHERE P.EMPRESA = :EMPRESA AND P.REVENDA = :REVENDA AND P.CONTATO = :CONTATO"),
              base)
                .isEmpty()
            ? QStringLiteral("N")
            : QStringLiteral("S");
    const QVariant codCliente =
        Linha(c,
              QStringLiteral("SELECT CLIENTE FROM CAC_CONTATO WHERE EMPRESA = :EMPRESA AND REVENDA = :REVENDA AND "
                             "CONTATO = :CONTATO"),
              base)
            .value("CLIENTE");
    const QVariantMap cliente =
        Linha(c, QStringLiteral("SELECT * FROM FAT_CLIENTE WHERE CLIENTE = :CLIENTE"), {{"CLIENTE", codCliente}});
    // This user both sends and receives the problem message. With no attendance row it is 0.
    const int destinatario =
        Linha(c,
              QStringLiteral("SELECT FIRST 1 USUARIO FROM OFI_ATENDIMENTO WHERE EMPRESA = :EMPRESA AND "
                             "REVENDA = :REVENDA AND CONTATO = :CONTATO"),
              base)
            .value("USUARIO")
            .toInt();
    const QVariantMap parametro =
        Linha(c,
              QStringLiteral("SELECT DIR_SAIDA_CONNECT, NUMERO_DN FROM GMC_PARAMETRO WHERE EMPRESA = :EMPRESA AND "
                             "REVENDA = :REVENDA"),
              {{"EMPRESA", empresa}, {"REVENDA", revenda}});
    const QString dirSaida = parametro.value("DIR_SAIDA_CONNECT").toString().trimmed();
    const QString numeroDN = parametro.value("NUMERO_DN").toString().trimmed();
    const QVariantMap aviso =
        Linha(c, QStringLiteral("SELECT * FROM GMC_AVISO_VENDA WHERE EMPRESA = :EMPRESA AND VEICULO = :VEICULO"),
              {{"EMPRESA", empresa}, {"VEICULO", PVeiculo}});
    const QVariantMap fisica = Linha(c, QStringLiteral("SELECT * FROM FAT_PESSOA_FISICA WHERE CLIENTE = :CLIENTE"),
                                     {{"CLIENTE", codCliente}});
    // The legal-person row is read only when there is no natural-person row, so a CPF always wins
    // over a CNPJ.
    const QVariantMap juridica =
        fisica.isEmpty() ? Linha(c, QStringLiteral("SELECT * FROM FAT_PESSOA_JURIDICA WHERE CLIENTE = :CLIENTE"),
                                 {{"CLIENTE", codCliente}})
                         : QVariantMap();
    // The seller is keyed by the vehicle's own seller company, dealer and code, not by the
    // invoice's.
    const QVariantMap vendedor = Linha(
        c,
        QStringLiteral("SELECT COD_GM FROM FAT_VENDEDOR WHERE EMPRESA = :EMPRESA AND REVENDA = :REVENDA AND "
                       "VENDEDOR = :VENDEDOR"),
        {{"EMPRESA", veiculo.value("EMPRESA_VENDEDOR_VEICULO")},
         {"REVENDA", veiculo.value("REVENDA_VENDEDOR_VEICULO")},
         {"VENDEDOR", veiculo.value("VENDEDOR_VEICULO")}});

    // 8. Fields.
    const QString nfGmb = aviso.value("NUMERO_NF_GMB").toString().trimmed();
    // A stored maker invoice number is zero-filled to 9 but not cut. Otherwise the entry note
    // number is zero-filled to 12 and its last 9 digits are taken, so 1234567890123 gives
    // "567890123".
    const QString nfEntrada = nfGmb.isEmpty() ? Ultimos(veiculo.value("NUMERO_NOTA_NFENTRADA").toDouble(), 12, 9)
                                              : nfGmb.rightJustified(9, QLatin1Char('0'));
    // The chassis is padded to 17 but never cut, so a longer one both fails the check below and
    // widens the detail line.
    const QString chassi = Texto(veiculo.value("CHASSI").toString(), 17);
    const QString codGm = vendedor.value("COD_GM").toString();
    // A code longer than 4 keeps its first 4 characters untrimmed ("12345" gives "1234"). A
    // shorter one is trimmed and zero-filled ("12" gives "0012").
    const QString vendedorGm =
        codGm.size() > 4 ? codGm.left(4) : codGm.trimmed().rightJustified(4, QLatin1Char('0'));
    // The name is not cut here, so the check below can reject names over 70 characters. The detail
    // line cuts it to 70.
    const QString nome = RemoveCaracteresEspeciais(cliente.value("NOME").toString()).trimmed();
    const QString enderecoEntrega = Texto(Endereco(cliente, "ENTREGA"), 70, true);
    const QString bairro = Texto(cliente.value("BAIRRO_ENTREGA").toString(), 28, true);
    const QString cep = Digitos(cliente.value("CEP_ENTREGA").toDouble(), 8);
    const QString cidade = Texto(cliente.value("MUNICIPIO_ENTREGA").toString(), 30, true);
    const QString uf = Texto(cliente.value("UF_ENTREGA").toString(), 2);
    const QString fisJur = cliente.value("FISJUR").toString();
    // The document is zero-filled to 14 whether it is a CPF or a CNPJ, so 12345678901 gives
    // "00012345678901".
    const QString documento = !fisica.isEmpty()    ? Digitos(fisica.value("CPF").toDouble(), 14)
                              : !juridica.isEmpty() ? Digitos(juridica.value("CGC").toDouble(), 14)
                                                    : QString(14, QLatin1Char('0'));
    const QString tipoUso = Texto(aviso.value("TIPO_USO").toString(), 1);
    // The last 6 digits of the sale invoice number, zero-filled to 12 first.
    const QString nfVenda = Ultimos(nota.value("NUMERO_NOTA_FISCAL").toDouble(), 12, 6);
    const QString dataVenda = Data(nota.value("DTA_ENTRADA_SAIDA"));
    const double total = nota.value("TOT_NOTA_FISCAL").toDouble();
    const QString totalCentavos = Centavos(total, 11);
    // A legal person's foundation date takes the place of the birth date, but only natural persons
    // are checked for it.
    const QString nascimento = !fisica.isEmpty()    ? Data(fisica.value("DTA_NASCIMENTO"))
                               : !juridica.isEmpty() ? Data(juridica.value("DTA_FUNDACAO"))
                                                     : QStringLiteral("00000000");
    const QVariant email = cliente.value("E_MAIL_CASA");
    // An empty e-mail is replaced by a fixed text. An e-mail made only of blanks is not empty
    // here, but Texto trims it to blanks, and the check below then reports it.
    const QString campoEmail =
        Texto(email.toString().isEmpty() ? QStringLiteral("CC-04/13") : email.toString(), 50, true);
    const QString sexo = Texto(fisica.value("SEXO").toString(), 1);
    // This is DDD plus phone number, 3 + 10 characters; it is blank when there is no
    // natural-person row.
    const QString comercial =
        fisica.isEmpty() ? QString(13, QLatin1Char(' '))
                         : Texto(fisica.value("DDD_COMERCIAL").toString(), 3) +
                               Texto(fisica.value("TELEFONE_COMERCIAL").toString(), 10);
    QString troca = aviso.value("VEICULO_TROCA").toString();
    QString chassiTroca;
    // A stored "S" with no evaluated vehicle found becomes "N". A used-vehicle chassis is sent
    // only when the make is "GM", taken from the first proposal and evaluation in order.
    if (troca == QLatin1String("S")) {
        const QVariantMap avaliado = Linha(
            c,
            QStringLiteral("SELECT FIRST 1 A.MARCA, A.CHASSI FROM VEI_PROPOSTA P JOIN VEI_AVALIACAO_PROPOSTA AP ON "
                           "AP.EMPRESA = P.EMPRESA AND AP.REVENDA = P.REVENDA AND AP.PROPOSTA = P.PROPOSTA "
                           "JOIN VEI_AVALIACAO A ON A.EMPRESA = AP.EMPRESA AND A.REVENDA = AP.REVENDA AND "
                           "A.AVALIACAO = AP.AVALIACAO WHERE P.EMPRESA = :EMPRESA AND P.REVENDA = :REVENDA AND "
                           "P.CONTATO = :CONTATO ORDER BY P.PROPOSTA, AP.AVALIACAO"),
            base);
        if (avaliado.isEmpty()) troca = QStringLiteral("N");
        else if (avaliado.value("MARCA").toString() == QLatin1String("GM"))
            chassiTroca = avaliado.value("CHASSI").toString().trimmed();
    }
    const QString campoTroca = Texto(troca, 1);
    const QString entrada = Data(veiculo.value("DTA_ENTRADA"));

    // 9.-10. Checks, in the layout's order.
    QStringList problemas;
    // Every failed check is kept, so the salesperson gets the full list at once rather than one
    // problem per run.
    auto confere = [&](bool falha, const char* linha) {
        if (falha) problemas << QString::fromUtf8(linha);
    };
    confere(dirSaida.isEmpty(), "Diretorio GM CONNECT não informado.");
    confere(numeroDN.isEmpty(), "DN da revenda não informado.");
    confere(chassi.trimmed().size() != 17, "Chassi do veículo novo diferente de 17 posições.");
    // The stored code, not the field: an empty code (or no seller row) is written as "0000".
    confere(codGm.trimmed().isEmpty(), "Código do vendedor GMB não cadastrado.");
    confere(nome.isEmpty(), "Nome do cliente não informado.");
    confere(nome.size() > 70, "Nome do cliente com mais de 70 posições.");
    confere(enderecoEntrega.trimmed().isEmpty(), "Endereço do cliente não informado.");
    confere(bairro.trimmed().isEmpty(), "Bairro do cliente não informado.");
    // A CEP that is empty, null or not a plain number reads as 0 and becomes eight zeros.
    confere(cep == QLatin1String("00000000"), "Cep do cliente não informado.");
    confere(cidade.trimmed().isEmpty(), "Cidade do cliente não informada.");
    confere(uf.trimmed().isEmpty(), "Estado do cliente não informado.");
    confere(fisJur != QLatin1String("F") && fisJur != QLatin1String("J"),
            "Tipo de cliente diferente de pessoa física ou jurídica.");
    confere(SoZeros(documento), "CNPJ/CPF do cliente não informado.");
    confere(tipoUso.trimmed().isEmpty(), "Tipo de veículo diferente de passeio e comercial.");
    confere(SoZeros(nfEntrada), "Número da nota fiscal de entrada não informado.");
    confere(nfVenda == QLatin1String("000000"), "Número da nota fiscal de venda não informado.");
    confere(dataVenda == QLatin1String("00000000"), "Data da emissão da NF de venda não informada.");
    confere(SoZeros(totalCentavos), "Valor da nota fiscal de venda não informado.");
    // The birth date and sex checks apply only to natural persons ("F").
    confere(fisJur == QLatin1String("F") && nascimento == QLatin1String("00000000"),
            "Data de nascimento do cliente não informada.");
    confere(campoEmail.trimmed().isEmpty(), "E-mail do cliente não informado.");
    confere(fisJur == QLatin1String("F") && sexo != QLatin1String("M") && sexo != QLatin1String("F"),
            "Sexo do cliente diferente de <M> e <F>.");
    confere(campoTroca.trimmed().isEmpty(), "Veículo usado dado na troca diferente de <S> e <N>.");
    // Only a longer used-vehicle chassis is rejected; a shorter one is padded to 17 blanks-filled.
    confere(chassiTroca.size() > 17, "Chassi do veículo usado GMB dado na troca diferente de 17 posições.");
    confere(entrada == QLatin1String("00000000"), "Data de entrada do veículo não informada.");
    QString resultado;
    // Problems are joined with CRLF. With no problem the result stays empty, and that empty result
    // is what a successful run returns.
    for (const QString& p : problemas) resultado += p + kCRLF;
    // The name is cleared on every run that passes the gates, but pArqConn is replaced only when a
    // file is built.
    pNomeArqConn.clear();

    QString caminho;
    std::unique_ptr<QBuffer> arquivo;
    if (problemas.isEmpty()) {
        // A notice never replaces another in the output folder: the generation time moves on by a second
        // until the name is free.
        while (QFile::exists(dirSaida + NomeArquivo(geracao))) geracao = geracao.addSecs(1);
        // The time is taken after the name search, so the header, the trailer and the file name
        // share the same second.
        const QString hora = HoraArquivo(geracao);
        // Texto(numeroDN, 6) does not cut, but the final leftJustified with truncate set always
        // returns exactly 700 characters.
        const QString cabecalho =
            (QStringLiteral("HDRAVD03") + dataVenda + Data(geracao) + hora + Texto(numeroDN, 6) +
             QStringLiteral("GMB").leftJustified(459, QLatin1Char(' ')))
                .leftJustified(kLarguraLinha, QLatin1Char(' '), true);
        // Uncut Texto values and the unpadded TIPO_VENDA and FORMA_PAGAMENTO numbers can make this
        // line longer or shorter than 700. The size check that follows catches this.
        const QString detalhe =
            QStringLiteral("DAV") + nfEntrada + chassi + vendedorGm +
            Texto(aviso.value("TRANSF_CONCESSIONARIA").toString(), 3) +
            QString::number(aviso.value("TIPO_VENDA").toInt()) +
            QString::number(aviso.value("FORMA_PAGAMENTO").toInt()) + Texto(nome, 70, true) + enderecoEntrega +
            bairro + cep + cidade + uf + Digitos(cliente.value("DDD_TELEFONE").toDouble(), 4) +
            Ultimos(cliente.value("TELEFONE").toDouble(), 10, 9) + Texto(fisJur, 1) + documento + tipoUso + nfVenda +
            dataVenda + totalCentavos + nascimento + campoEmail +
            (fisica.isEmpty() ? QString(11, QLatin1Char('0')) : Centavos(fisica.value("VAL_RENDA_MENSAL").toDouble(), 11)) +
            sexo + Texto(Endereco(cliente, "COBRANCA"), 35, true) +
            Digitos(cliente.value("CEP_COBRANCA").toDouble(), 8) +
            Texto(cliente.value("MUNICIPIO_COBRANCA").toString(), 30, true) +
            Texto(cliente.value("UF_COBRANCA").toString(), 2) + comercial +
            Texto(cliente.value("DDD_CELULAR").toString(), 3) + Texto(cliente.value("CELULAR").toString(), 10) +
            campoTroca + Texto(chassiTroca, 17) + Centavos(aviso.value("BONUS_FABRICA").toDouble(), 9) +
            Texto(aviso.value("NUMERO_LEASING").toString(), 20) +
            Centavos(aviso.value("BONUS_GMCARD").toDouble(), 9) + QString(50, QLatin1Char(' ')) + entrada +
            QString(115, QLatin1Char(' '));
        // A text the layout does not cut but that is wider than its place would shift every later field: such
        // a line is a problem, not a file.
        if (detalhe.size() != kLarguraLinha) {
            // Adding to the list makes the build block below skip, and it turns the run into a
            // message for the salesperson.
            problemas << QStringLiteral("Linha de detalhe do aviso de venda com %1 posições em vez de %2.")
                             .arg(detalhe.size())
                             .arg(kLarguraLinha);
            // The result was joined before the line was built, so this late problem is appended by
            // hand.
            resultado += problemas.last() + kCRLF;
        }
        // The trailer's total is in whole currency units, not cents: 1500.756 gives "00000001501".
        const QString rodape = (QStringLiteral("TRLAV") + hora + QStringLiteral("000000003") +
                                QStringLiteral("0000") + Digitos(total, 11))
                                   .leftJustified(kLarguraLinha, QLatin1Char(' '), true);

        // The three lines in the workstation's code page, built in memory: the client writes the file.
        if (problemas.isEmpty()) {
            // The buffer is opened read-only, so the caller can read the encoded bytes from the
            // start.
            arquivo = std::make_unique<QBuffer>();
            arquivo->setData(
                QStringEncoder("windows-1252").encode(cabecalho + kCRLF + detalhe + kCRLF + rodape + kCRLF));
            arquivo->open(QIODevice::ReadOnly);
            // The path uses the final generation time, matching the name the loop found free.
            caminho = dirSaida + NomeArquivo(geracao);
        }
    }
    // The vehicle heads the text only when there are problems, so a success still returns an empty
    // string.
    if (!problemas.isEmpty()) resultado = QStringLiteral("Veículo: ") + PVeiculo + QLatin1Char('\n') + resultado;

    // 11. and 13., all or nothing.
    RunAllOrNothing(c, QStringLiteral("AVISO_VENDA"), [&] {
        // The message is written in the same transaction as the notice update, so either both are
        // stored or neither is.
        if (!problemas.isEmpty())
            GravaMensagemInterna(c, {.Momento = geracao,
                                     .Origem = destinatario,
                                     .Destino = destinatario,
                                     .Assunto = QStringLiteral("Erro na geração do aviso de venda."),
                                     .Mensagem = resultado});
        // The update runs whether or not a file was built. It stores the generation date at
        // midnight and clears the return columns, so an earlier return status does not carry over
        // to this notice. When no notice row exists, it changes nothing.
        consulta::Executa(c,
                          QStringLiteral("UPDATE GMC_AVISO_VENDA SET TIPO_USO = :TIPO_USO, VEICULO_TROCA = :TROCA, "
                                         "DTA_GERACAO = :GERACAO, ORIGEM_AVISO = 'V', DTA_RETORNO = NULL, "
                                         "STATUS_RETORNO = NULL, ERRO_RETORNO = NULL WHERE EMPRESA = :EMPRESA AND "
                                         "VEICULO = :VEICULO"),
                          {{"TIPO_USO", letraUso},
                           {"TROCA", letraTroca},
                           {"GERACAO", QDateTime(geracao.date(), QTime(0, 0))},
                           {"EMPRESA", empresa},
                           {"VEICULO", PVeiculo}});
    });
    // The output path and buffer are handed over only when a file was built, and only after the
    // database work has finished.
    if (arquivo) {
        pNomeArqConn = caminho;
        pArqConn = std::move(arquivo);
    }
    return resultado;
}

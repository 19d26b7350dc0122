// Sending one stored invoice to the tax authority: the start of the run (the stored invoice, the dealer's
// contingency settings, the consultations before sending, the service check and the choice of road) and its
// finish (the key out, the authorised file, the client's e-mail).
#include <QFileInfo>
#include <QStringDecoder>

#include "nfe/bridge/nfe_bridge_texto.h"
#include "nfe/xml/nfe_serializer.h"
#include "data/nfe/dm_nota_fiscal_eletronica_server.h"
#include "data/nfe/envio_nfe.h"
#include "data/nfe/envio_nfe_textos.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"

using namespace dal;
using namespace envionfe;

namespace {

QString Texto(const QVariant& v) { return v.toString().trimmed(); }

} // namespace

// Selects the caller's column list from the invoice header joined to its NF-e row on all six keys.
// The WHERE clause filters on five of them and leaves out the counter, so several counters can
// come back and callers read only the first row. The column list is pasted into the statement as
// text, while the five values go as named parameters.
TQueryResult envionfe::LeNota(TSQLConnection* conexao, const TEnvioNfe& E, const QString& colunas) {
    return conexao->Query(
        QStringLiteral("SELECT ") + colunas +
            QStringLiteral(" FROM FAT_MOVIMENTO_CAPA CAPA INNER JOIN FAT_MOVIMENTO_NFE NFE ON NFE.EMPRESA = "
                           "CAPA.EMPRESA AND NFE.REVENDA = CAPA.REVENDA AND NFE.NUMERO_NOTA_FISCAL = "
                           "CAPA.NUMERO_NOTA_FISCAL AND NFE.SERIE_NOTA_FISCAL = CAPA.SERIE_NOTA_FISCAL "
                           "AND NFE.TIPO_TRANSACAO = CAPA.TIPO_TRANSACAO AND NFE.CONTADOR = CAPA.CONTADOR "
                           "WHERE CAPA.EMPRESA = :EMPRESA AND CAPA.REVENDA = :REVENDA "
                           "AND CAPA.NUMERO_NOTA_FISCAL = :NOTA AND CAPA.SERIE_NOTA_FISCAL = :SERIE "
                           "AND CAPA.TIPO_TRANSACAO = :TIPO"),
        NamedParams({{"EMPRESA", E.Empresa},
                     {"REVENDA", E.Revenda},
                     {"NOTA", E.NroNota},
                     {"SERIE", E.Serie},
                     {"TIPO", E.TipoTransacao}}));
}

// A byte array is decoded as windows-1252, so each stored byte becomes one character. Any other
// type goes through QVariant::toString unchanged.
QString envionfe::Texto8Bits(const QVariant& v) {
    if (v.typeId() == QMetaType::QByteArray) return QStringDecoder("windows-1252").decode(v.toByteArray());
    return v.toString();
}

// Decodes the stored value with Texto8Bits and passes the text to nfe::PrimeiroDocumentoXml.
QString envionfe::XmlNfeGravado(const QVariant& v) { return nfe::PrimeiroDocumentoXml(Texto8Bits(v)); }

// The fourth number is written as 0, and the user is 0 when there is no session. A non-null Chave
// replaces E.Chave, which lets the contingency failure log under the key it fell back to.
void TdmNotaFiscalEletronicaServer::LogEnvio(const TEnvioNfe& E, const QString& Texto, const QString* Chave) {
    GravaLogNfe(E.Empresa, E.Revenda, E.NroNota, 0, Aplicacao ? Aplicacao->Usuario() : 0, E.TipoTransacao, E.Serie,
                Chave ? *Chave : E.Chave, Texto);
}

// E.Situacao is set before the write, so the row gets the same situation. Lote, Motivo and Status
// come from E and everything else from R, so fields left out of R are written as their defaults.
void TdmNotaFiscalEletronicaServer::Registra(TEnvioNfe& E, const QString& Situacao, const TRegistroEnvio& R) {
    E.Situacao = Situacao;
    AtualizaSituacaoNfe({E.Empresa, E.Revenda, E.NroNota, E.Serie, E.TipoTransacao}, R.Chave, R.Recibo, R.Protocolo,
                        R.Danfe, R.UrlDanfe, R.XmlDpec, R.FormaEnvio, R.Xml, E.Lote, R.DthrRegistroDpec,
                        R.NroRegistroDpec, E.Motivo, E.Status, E.Situacao);
}

// The caller chooses which document is authorised, the normal XML or the contingency XML. It is
// combined with the authority's return XML, recorded with situation "A" and marked as a success.
void TdmNotaFiscalEletronicaServer::AutorizadaA1(TEnvioNfe& E, const QString& Xml) {
    E.XmlNfe = MontaXmlAutorizado(E, Xml, E.XmlRetorno);
    Registra(E, QStringLiteral("A"),
             {.Chave = E.Chave, .Recibo = E.Recibo, .Protocolo = E.Protocolo, .Danfe = E.Danfe,
              .UrlDanfe = E.UrlDanfe, .Xml = E.XmlNfe});
    E.Resultado = true;
}

// Requires a session, since Aplicacao is dereferenced. The four numbers are packed as
// "empresa;revenda;requisicao;nota", for example 1;2;30;4567, and sent on with the session's
// settings.
bool TdmNotaFiscalEletronicaServer::EnviaNfe(int PEmpresa, int PRevenda, int PRequisicao, int PNroNota,
                                             const QString& PTipoTransacao, const QString& PSerie,
                                             const QString& PSituacaoEnvio, QString& PStatusNFE,
                                             QString& PDescrStatusNFE, QString& PSituacaoNFE, QString& vEmailCliente,
                                             QString& vChaveNFe, QString& vXMLNFe, TDBXCallback* cbPfMensagem,
                                             int pFuso) {
    TAplicacao& s = *Aplicacao;
    const QString numeros = QString::number(PEmpresa) + QLatin1Char(';') + QString::number(PRevenda) +
                            QLatin1Char(';') + QString::number(PRequisicao) + QLatin1Char(';') +
                            QString::number(PNroNota);
    return EnviaNfeServer(numeros, PTipoTransacao, PSerie, PSituacaoEnvio, s.CNPJ(), s.NfeTipoUtilizacao(),
                          s.WsIntegracaoNfe(), s.PathSchemaNfe(), s.NfeAmbiente(), s.NfeCodigoUf(), s.NfeCertificado(),
                          s.PathCertificado(), s.PasswordCertificado(), s.WsRecepcaoDpec(), s.WsNfeRecepcao(),
                          s.WsNfeRetRecepcao(), s.WsNfeCancelamento(), s.WsNfeInutilizacao(),
                          s.WsNfeConsultaProtocolo(), s.WsNfeStatusServico(), s.WsNfeEvento(), s.WsNfeCartaCorrecao(),
                          s.PathNfeEmitida(), PStatusNFE, PDescrStatusNFE, PSituacaoNFE, vEmailCliente, vChaveNFe,
                          vXMLNFe, cbPfMensagem, pFuso);
}

// Several addresses and the schema path are ignored, because the session supplies the addresses in
// step 1. Returns true at step 6 when the invoice is already authorised; otherwise it returns
// E.Resultado through fim after the consultations or one of the three roads.
bool TdmNotaFiscalEletronicaServer::EnviaNfeServer(
    const QString& PEmpRevReqNroNota, const QString& PTipoTransacao, const QString& PSerie,
    const QString& PSituacaoEnvio, const QString& PCNPJ, const QString& PNfeTipoUtilizacao,
    const QString& PWsIntegracaoNfe, const QString& /*PPathSchemaNfe*/, int PNfeAmbiente, int PNfeCodigoUf,
    const QString& PNfeCertificado, const QString& PPathCertificado, const QString& PPasswordCertificado,
    const QString& PWsRecepcaoDpec, const QString& /*PWsNferecepcao*/, const QString& /*PWsNferetrecepcao*/,
    const QString& /*PWsNfecancelamento*/, const QString& /*PWsNfeinutilizacao*/,
    const QString& /*PWsNfeconsultaprotocolo*/, const QString& /*PWsNfestatusservico*/,
    const QString& /*PWsNfeevento*/, const QString& /*PWsNfeCartaCorrecao*/, const QString& PPathNfeEmitida,
    QString& PStatusNFE, QString& PDescrStatusNFE, QString& PSituacaoNFE, QString& vEmailCliente,
    QString& vChaveNFe, QString& vXMLNFe, TDBXCallback* cbPfMensagem, int pFuso) {
    TAplicacao& s = *Aplicacao;
    TEnvioNfe E(PStatusNFE, PDescrStatusNFE, PSituacaoNFE, vXMLNFe);
    E.SerieParametro = PSerie;
    E.TipoTransacaoParametro = PTipoTransacao;
    E.SituacaoEnvio = PSituacaoEnvio;
    // Keeps the situation the caller passed in, because step 4 may overwrite PSituacaoNFE. The
    // contingency road compares this value with "C".
    E.SituacaoEntrada = PSituacaoNFE;
    E.Cnpj = PCNPJ;
    E.Certificado = PNfeCertificado;
    E.PathCertificado = PPathCertificado;
    E.PasswordCertificado = PPasswordCertificado;
    E.WsRecepcaoDpec = PWsRecepcaoDpec;
    E.PathNfeEmitida = PPathNfeEmitida;
    E.Ambiente = PNfeAmbiente;
    E.CodigoUf = PNfeCodigoUf;
    E.Callback = cbPfMensagem;
    // Kept separately, because step 8 uses pFuso only when the dealer has no time zone.
    E.FusoParametro = pFuso;
    E.TipoServico = PNfeTipoUtilizacao;
    E.UrlIntegracao = PWsIntegracaoNfe;

    // 1. The session's addresses, version and sending mode.
    E.WsRecepcao = s.WsNfeRecepcao();
    E.WsRetRecepcao = s.WsNfeRetRecepcao();
    E.WsConsulta = s.WsNfeConsultaProtocolo();
    E.WsStatus = s.WsNfeStatusServico();
    E.Versao = s.VersaoNfeOrigem();
    E.Sincronia = s.SincroniaNfeOrigem();

    // 2. The four numbers (a part missing or not a number is the caller's error, before any query).
    const QStringList partes = PEmpRevReqNroNota.split(QLatin1Char(';'));
    // value() returns an empty string for a missing part, so "1;2;30" leaves the invoice number to
    // StrToInt of an empty string.
    E.Empresa = rtl::StrToInt(partes.value(0));
    E.Revenda = rtl::StrToInt(partes.value(1));
    E.Requisicao = rtl::StrToInt(partes.value(2));
    const int nroNota = rtl::StrToInt(partes.value(3));
    // The request number is also the batch number that Registra writes.
    E.Lote = E.Requisicao;

    // 3. The coupon rule.
    const bool cupom = bPbNotaCupom && iPbNumeroNotaCupom != 0 && !sPbSerieNotaCupom.isEmpty();
    // When the coupon flag is set, its number is non-zero and its series is not empty, the
    // coupon's number and series replace the parsed ones; the transaction type stays the caller's.
    // For example, with flag set, 812 and "U", the parsed invoice 4567 is read as 812 series "U".
    E.NroNota = cupom ? iPbNumeroNotaCupom : nroNota;
    E.Serie = cupom ? sPbSerieNotaCupom : PSerie;
    E.TipoTransacao = PTipoTransacao;

    // 4. The stored invoice (any counter).
    TSQLConnection* conexao = sdsAux->CheckConnection();
    // The order of these columns is the index order used below: 0 is the key, 6 the situation, 7
    // the status, 8 the reason and 10 the model. Adding or moving a column shifts every index
    // after it.
    const TQueryResult nota = LeNota(conexao, E,
                                     QStringLiteral("CAPA.NFE_CHAVE_ACESSO, CAPA.DPEC_CHAVE_NFE, CAPA.CLIENTE, "
                                                    "NFE.XML_NFE, NFE.XML_NFE_DPEC, CAPA.CONTATO, CAPA.NFE_SITUACAO, "
                                                    "CAPA.CSTAT, CAPA.NFE_XMOTIVO, CAPA.NFE_FORMA_ENVIO, "
                                                    "CAPA.COD_MODELO_NF_USOFISCAL"));
    // When no row is found, E keeps its defaults and no earlier authorisation is detected.
    if (!nota.Rows.Rows.isEmpty()) {
        const QList<QVariant>& v = nota.Rows.Rows.first().Values;
        E.Chave = Texto(v.value(0));
        E.ChaveDpec = Texto(v.value(1));
        // A null client becomes -1, so the lookup in step 5, which tests for 0, runs only for a
        // stored zero.
        E.Cliente = v.value(2).isNull() ? -1 : v.value(2).toInt();
        E.Xml = XmlNfeGravado(v.value(3));
        E.XmlDpec = Texto8Bits(v.value(4));
        E.Contato = v.value(5).isNull() ? -1 : v.value(5).toInt();
        E.FormaEnvio = Texto(v.value(9));
        E.Modelo = Texto(v.value(10));
        // With model "65" and NFC-e turned on in the session, the invoice takes the NFC-e road,
        // with service type "MD" and the session's integration URL. The key consultations of steps
        // 10 and 11 are skipped.
        if (E.Modelo == QLatin1String("65") && s.UsaNFCe()) {
            E.NFCe = true;
            E.TipoServico = QStringLiteral("MD");
            E.UrlIntegracao = s.UrlSivornClient();
        }
        // A stored status of 100 with situation "A" is copied to the outputs. This way step 6 can
        // return without asking the authority, and PStatusNFE becomes "100".
        if (v.value(7).toInt() == 100 && Texto(v.value(6)) == QLatin1String("A")) {
            PStatusNFE = QString::number(v.value(7).toInt());
            PDescrStatusNFE = v.value(8).toString();
            vChaveNFe = E.Chave;
            vXMLNFe = E.Xml;
            PSituacaoNFE = QStringLiteral("A");
        }
    }
    // 5. A coupon's invoice without client: the client of the invoice the coupon belongs to.
    if (E.Cliente == 0 && bPbNotaCupom) {
        const QVariant cliente = FirstValue(
            conexao,
            QStringLiteral("SELECT CLIENTE FROM FAT_MOVIMENTO_CAPA WHERE EMPRESA = :EMPRESA AND REVENDA = :REVENDA "
                           "AND NUMERO_NOTA_FISCAL = :NOTA AND SERIE_NOTA_FISCAL = :SERIE "
                           "AND TIPO_TRANSACAO = :TIPO"),
            {{"EMPRESA", E.Empresa}, {"REVENDA", E.Revenda}, {"NOTA", nroNota}, {"SERIE", PSerie},
             {"TIPO", PTipoTransacao}});
        if (!cliente.isNull()) E.Cliente = cliente.toInt();
    }
    // Only a positive client is looked up. The name and the first value returned are thrown away,
    // and only vEmailCliente is kept.
    const auto emailCliente = [&] {
        if (E.Cliente <= 0) return;
        QString nome, primeiro;
        RetornaNomeEmailCliente(E.Cliente, nome, vEmailCliente, primeiro);
    };
    // 6. Already authorised: nothing to ask, nothing to write.
    if (PSituacaoNFE == QLatin1String("A") && Autorizada(PStatusNFE)) {
        emailCliente();
        return true;
    }

    // 7. The movement type; 8. the dealer's contingency settings.
    E.TipoMovimento = Texto(FirstValue(
        conexao, QStringLiteral("SELECT TIPO FROM FAT_TIPO_TRANSACAO WHERE TIPO_TRANSACAO = :TIPO"),
        {{"TIPO", E.TipoTransacao}}));
    // The LEFT JOIN keeps the dealer row when there is no web-service row. In that case UfNormal
    // is empty and WebServiceAtivo is false.
    const TQueryResult revenda = conexao->Query(
        QStringLiteral("SELECT R.ATIVA_DPEC_AUTOMATICO, R.NFE_TIPO_CONEXAO, R.FUSO_HORARIO, W.WS_UF, W.ATIVO "
                       "FROM GER_REVENDA R LEFT JOIN GER_NFE_WEBSERVICE W ON W.WS_UF = R.NFE_UF_NORMAL "
                       "WHERE R.EMPRESA = :EMPRESA AND R.REVENDA = :REVENDA"),
        NamedParams({{"EMPRESA", E.Empresa}, {"REVENDA", E.Revenda}}));
    if (!revenda.Rows.Rows.isEmpty()) {
        const QList<QVariant>& v = revenda.Rows.Rows.first().Values;
        E.DpecAutomatico = Texto(v.value(0)) == QLatin1String("S");
        E.FusoHorario = v.value(2).toInt();
        E.UfNormal = Texto(v.value(3));
        E.WebServiceAtivo = Texto(v.value(4)) == QLatin1String("S");
    }
    // A time zone of zero, whether stored that way or because the dealer was not found, falls back
    // to the caller's pFuso.
    if (E.FusoHorario == 0) E.FusoHorario = pFuso;

    // 9. A fresh start for the answers.
    PStatusNFE.clear();
    PDescrStatusNFE.clear();
    vXMLNFe.clear();
    E.Protocolo.clear();
    E.Recibo.clear();
    E.XmlRetorno.clear();
    LogEnvio(E, QStringLiteral("NF-e consultando situação da NF-e antes do envio."));

    // Always hands the key out. In mode "T" it returns without writing a file or fetching the
    // e-mail. Otherwise, for an authorised status with situation "A", it writes vXMLNFe and
    // fetches the client's e-mail.
    const auto fim = [&] {
        vChaveNFe = E.Chave;
        if (s.TipoContingenciaNFe() == QLatin1String("T")) return E.Resultado;
        if (Autorizada(PStatusNFE) && PSituacaoNFE == QLatin1String("A")) {
            try {
                // QFileInfo::fileName keeps only the name part of the path built from the key with
                // the "-nfe.xml" suffix, so the file is written directly inside PPathNfeEmitida.
                GravaArquivoXml(PPathNfeEmitida,
                                QFileInfo(nfe::ArquivoDaChave(PPathNfeEmitida, {}, vChaveNFe, QStringLiteral("-nfe.xml")))
                                    .fileName(),
                                vXMLNFe);
            } catch (const rtl::Exception&) {
                // A key that cannot name a file writes none.
            }
            emailCliente();
        }
        return E.Resultado;
    };

    // 10. and 11. Known to the authority under the key or under the contingency key: the authorised finish.
    if (!E.NFCe) {
        // The check that follows reads PStatusNFE after the consultation by the stored key.
        ConsultaNfeChave(E, E.Chave);
        if (Autorizada(PStatusNFE)) {
            AutorizadaA1(E, E.Xml);
            return fim();
        }
        // The second consultation uses the contingency key.
        ConsultaNfeChave(E, E.ChaveDpec);
        if (Autorizada(PStatusNFE)) {
            // The contingency key's document is the contingency XML (the normal one when there is none).
            const QString xml = E.XmlDpec.trimmed().isEmpty() ? E.Xml : E.XmlDpec;
            // The contingency key takes over, so the key handed out and the file name both follow
            // it.
            E.Chave = E.ChaveDpec;
            AutorizadaA1(E, xml);
            return fim();
        }
    }

    // 12. to 14. Is the service up?
    const QString modo = s.TipoContingenciaNFe();
    // The status check writes into PStatusNFE and PDescrStatusNFE, which replaces the consultation
    // results. Only "107" or "113" counts as up.
    const auto disponivel = [&](const QString& endereco) {
        VerificaStatusServico(E.Versao, endereco, E.Ambiente, E.CodigoUf, E.UrlIntegracao, E.Cnpj, E.Certificado,
                              E.PathCertificado, E.PasswordCertificado, E.TipoServico, PStatusNFE, PDescrStatusNFE);
        return Um(PStatusNFE, {"107", "113"});
    };
    // NFC-e is treated as available without any check.
    E.ServicoDisponivel = E.NFCe || disponivel(E.WsStatus);
    // In mode "S", the virtual authority's status address is tried next. If it is up, every
    // address, the version and the sending mode switch to the virtual ones. The document and key
    // become the contingency ones, and the normal ones are kept in XmlAnterior and ChaveAnterior.
    if (!E.ServicoDisponivel && modo == QLatin1String("S")) {
        E.ServicoDisponivel = disponivel(s.WsNfeStatusServicoSVC());
        if (E.ServicoDisponivel) {
            E.WsRecepcao = s.WsNfeRecepcaoSVC();
            E.WsRetRecepcao = s.WsNfeRetRecepcaoSVC();
            E.WsConsulta = s.WsNfeConsultaProtocoloSVC();
            E.WsStatus = s.WsNfeStatusServicoSVC();
            E.Versao = s.VersaoNfeSVC();
            E.Sincronia = s.SincroniaNfeSVC();
            E.XmlAnterior = E.Xml;
            E.ChaveAnterior = E.Chave;
            E.Xml = E.XmlDpec;
            E.Chave = E.ChaveDpec;
        }
    } else {
        // This branch runs when the service is up or the mode is not "S". Automatic activation
        // needs mode "D", the dealer flag, an active web-service row and a service that is down.
        if (E.DpecAutomatico && E.WebServiceAtivo && modo == QLatin1String("D") && !E.ServicoDisponivel)
            AtivaDpecAutomatico(E.UfNormal);
        // In mode "T", a service that is down gives status "98" and situation "P". The contingency
        // road still runs, and fim then returns without writing a file.
        if (!E.ServicoDisponivel && modo == QLatin1String("T")) {
            PStatusNFE = QStringLiteral("98");
            PDescrStatusNFE = QStringLiteral("Nota enviada manualmente para SEFAZ");
            PSituacaoNFE = QStringLiteral("P");
        }
        // After an automatic activation every send goes to contingency until the row is active again.
        if (E.DpecAutomatico && !E.WebServiceAtivo) E.ServicoDisponivel = false;
    }

    // 15. The road.
    if (!E.ServicoDisponivel) EstradaContingencia(E);
    else if (E.NFCe) EstradaNfce(E);
    else EstradaNormal(E);
    // fim hands out the key, writes the authorised file and fetches the e-mail according to what
    // the chosen road left in E and the outputs.
    return fim();
}

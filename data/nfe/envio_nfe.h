#pragma once

// The working values of one NF-e send (EnviaNfeServer): read and changed by the send's steps and roads. The
// caller's in-out texts are held by reference, so every status, reason, situation and document the run sets
// is what the caller reads afterwards.

#include <QString>

#include "data/general/dbx_callback.h"
#include "platform/rtl/date_time.h"

struct TEnvioNfe {
    TEnvioNfe(QString& status, QString& motivo, QString& situacao, QString& xmlNfe)
        : Status(status), Motivo(motivo), Situacao(situacao), XmlNfe(xmlNfe) {}

    // --- the call's own settings (never changed) ---
    QString SerieParametro, TipoTransacaoParametro; // PSerie, PTipoTransacao as passed
    QString SituacaoEnvio;                          // P, C, V: send; E: re-check first; other: sign only
    QString SituacaoEntrada;                        // PSituacaoNFE as the caller passed it
    QString Cnpj, Certificado, PathCertificado, PasswordCertificado, WsRecepcaoDpec, PathNfeEmitida;
    int Ambiente = 0, CodigoUf = 0;
    TDBXCallback* Callback = nullptr;
    int FusoParametro = 0;

    // --- the invoice ---
    int Empresa = 0, Revenda = 0, Requisicao = 0, NroNota = 0;
    QString Serie, TipoTransacao;
    double Lote = 0; // the requisition number
    QString TipoMovimento; // FAT_TIPO_TRANSACAO.TIPO
    QString FormaEnvio, Modelo; // as stored
    int Cliente = -1, Contato = -1;

    // --- the service ---
    bool NFCe = false;
    QString TipoServico, UrlIntegracao;
    QString WsRecepcao, WsRetRecepcao, WsConsulta, WsStatus, Versao, Sincronia;
    int FusoHorario = 0;
    bool DpecAutomatico = false, WebServiceAtivo = false, ServicoDisponivel = false;
    QString UfNormal;

    // --- documents and answers ---
    QString Chave, ChaveDpec, ChaveAnterior, ChaveRetorno; // ChaveRetorno: the key the last answer named
    QString Xml, XmlDpec, XmlAnterior, XmlAssinado, XmlRetorno, XmlCompactado;
    QString Danfe, UrlDanfe, Protocolo, Recibo;
    int Formulario = 0; // the invoice form found when the re-check rebuilt the document

    // --- the outputs ---
    QString& Status;   // PStatusNFE
    QString& Motivo;   // PDescrStatusNFE
    QString& Situacao; // PSituacaoNFE
    QString& XmlNfe;   // vXMLNFe
    bool Resultado = false;
};

// What one recording of the outcome writes besides the batch, the status, the reason and the situation
// (empty texts and a zero date-time are not written).
struct TRegistroEnvio {
    QString Chave, Recibo, Protocolo, Danfe, UrlDanfe, XmlDpec, FormaEnvio, Xml;
    rtl::TDateTime DthrRegistroDpec = 0;
    QString NroRegistroDpec;
};

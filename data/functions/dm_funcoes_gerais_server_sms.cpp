// SMS to customers on the server side: whether the dealer sends them and for which events, the customer's
// mobile, the composition of an event's message from the dealer's letter template and its recording as a
// contact due for sending (with the appointment reminder), the SMS of a follow-up action, the queue of
// messages waiting and the sending through the module library.
#include <QList>

#include "data/functions/dm_funcoes_gerais_server.h"
#include "data/general/dm_geral_server.h"
#include "data/general/numeracao.h"
#include "platform/data/run_in_transaction.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

namespace {

// Each session helper reads the current application session and falls back to 0 when there is
// none, so rows written without a session carry company, dealer and user 0.
int EmpresaSessao() {
    return Aplicacao ? Aplicacao->Empresa() : 0;
}
int RevendaSessao() {
    return Aplicacao ? Aplicacao->Revenda() : 0;
}
int UsuarioSessao() {
    return Aplicacao ? Aplicacao->Usuario() : 0;
}
// The database name is only passed to DataHoraPSql to shape date-time literals; without a session
// the literals are shaped as for "INTERBASE".
QString BancoSessao() {
    return Aplicacao ? Aplicacao->BancoDados() : QStringLiteral("INTERBASE");
}

// An SMS event: its letter (CAC_CONTATO.TIPO_SMS), the description the messages show, the parameter columns
// that enable it and name its letter template, and the template's tag filled from the caller's text.
struct TEventoSMS {
    const char* Letra;
    const char* Descricao;
    const char* Habilita; // null: never enabled
    const char* Carta;    // null: no template
    const char* Tag;      // null: no tag of its own
    bool PorTipoOS;       // enabled also by the work-order type
};

// The list is built on first call and kept for the process. Evento returns the first entry with a
// matching letter, and SMSConfigurado selects the enabling columns in this order. "M" has no
// enabling column and no template, so SMSConfigurado never reports it as configured, and
// GeraContatoSMS sends the caller's text as it stands.
const QList<TEventoSMS>& EventosSMS() {
    static const QList<TEventoSMS> eventos{
        {"A", "Abertura de O.S.", "SMS_ABERTURA_OS", "SMS_ABERTURA_OS_CARTA", "<NRO OS>", true},
        {"I", "Início de Serviço", "SMS_INICIO_OS", "SMS_INICIO_OS_CARTA", "<NRO OS>", true},
        {"C", "Conclusão de O.S.", "SMS_CONCLUSAO_OS", "SMS_CONCLUSAO_OS_CARTA", "<NRO OS>", true},
        {"P", "Recebimento de Peça Requisitada", "SMS_PECA_REQ", "SMS_PECA_REQ_CARTA", "<DES ITEM ESTOQUE>", false},
        {"O", "Orçamento", "SMS_ORCAMENTO", "SMS_ORCAMENTO_CARTA", "<NRO ORCAMENTO>", false},
        {"S", "Vencimento de Seguro", "SMS_SEGURO", "SMS_SEGURO_CARTA", "<DTA VEN SEGURO>", false},
        {"R", "Revisão", "SMS_REVISAO", "SMS_REVISAO_CARTA", "<DES REVISAO>", false},
        {"N", "Aniversário", "SMS_ANIVER", "SMS_ANIVER_CARTA", "<DTA ANIVERSARIO>", false},
        {"E", "Recall", "SMS_RECALL", "SMS_RECALL_CARTA", "<DES RECALL>", false},
        {"G", "Agendamento da Oficina", "SMS_AGENDA", "SMS_AGENDA_CARTA", "<DTA AGENDAMENTO>", false},
        {"T", "Entrega do veículo(Pós Venda)", "SMS_ENTREGA_VEI", "SMS_ENTREGA_VEI_CARTA", nullptr, false},
        {"M", "Mala Direta", nullptr, nullptr, nullptr, false},
    };
    return eventos;
}

// The event of the letter; an unknown letter has no description, is never enabled and has no template.
TEventoSMS Evento(const QString& letra) {
    // A linear search that compares the whole text with each letter, so "a" or "A " fall through
    // to the empty event, which has an empty description, no template and no enabling column.
    for (const TEventoSMS& e : EventosSMS())
        if (letra == QLatin1String(e.Letra)) return e;
    return {"", "", nullptr, nullptr, nullptr, false};
}

// The work-order types: the letter, the column that enables SMS for it and the text of the questions.
struct TTipoOS {
    QChar Letra;
    const char* Habilita;
    const char* Texto;
};
// SMSConfigurado reads every enabling column listed here, and TextoTipoOS reads the texts for the
// confirmation question.
const TTipoOS kTiposOS[] = {{QLatin1Char('I'), "SMS_OS_INTERNA", "Interna"},
                            {QLatin1Char('E'), "SMS_OS_EXTERNA", "Externa"},
                            {QLatin1Char('G'), "SMS_OS_GARANTIA", "Garantia"},
                            {QLatin1Char('R'), "SMS_OS_REVISAO", "Revisão"}};

// Only a text equal to a single letter matches. "I" gives "Interna", while "'I'" or "IE" give the
// empty text, and the question then shows the event's description alone.
QString TextoTipoOS(const QString& tipoOS) {
    for (const TTipoOS& t : kTiposOS)
        if (tipoOS == QString(t.Letra)) return QString::fromUtf8(t.Texto);
    return {};
}

// The text up to its first blank (the whole text without one).
QString PrimeiraPalavra(const QString& texto) {
    // Example: "MARIA DA SILVA" gives "MARIA", and the empty text gives the empty text; callers
    // trim before calling so that a leading blank does not yield an empty word.
    const qsizetype branco = texto.indexOf(QLatin1Char(' '));
    return branco < 0 ? texto : texto.left(branco);
}

// A plain forward to SubstituiTexto, kept short because the tag filling below calls it many times.
void Substitui(const QString& tag, const QString& valor, QString& texto) {
    SubstituiTexto(tag, valor, texto);
}

// Reads the current row only and gives the empty text when the query returned nothing, so a
// comparison with "S" treats a missing row as "not enabled".
QString Campo(TSQLDataSet* ds, const char* nome) {
    return ds->Eof() ? QString() : ds->FieldByName(QLatin1String(nome))->AsString();
}

// Line break placed between the parts of the error messages shown through the callback.
const QString kQuebra = QStringLiteral("\r\n");

} // namespace

// One CAC_CONTATO row waiting to be inserted: Momento becomes DTA_CONTATO and Letra TIPO_SMS.
// NroContato 0 means the SMS belongs to no earlier contact, so no CONTATO_ORIGEM_SMS is written
// and the department is not looked up from a contact.
struct TdmFuncoesGeraisServer::TContatoSMS {
    QString Texto, Letra;
    rtl::TDateTime Momento = 0;
    int Cliente = 0, CodPais = 0, DDD = 0, Celular = 0, NroOS = 0, NroContato = 0;
    int TipoContato = 0, SubTipoContato = 0, FormaContato = 0, OrigemTrafego = 0;
};

// Closes the dataset before changing its text, binds each named value by parameter name and
// returns what ExecSQL returns; every parameter named in the SQL must appear in valores.
int TdmFuncoesGeraisServer::ExecutaComValores(TSQLDataSet* ds, const QString& sql, TNamedValues valores) {
    ds->Close();
    ds->SetCommandText(sql);
    for (const auto& v : valores)
        ds->ParamByName(QLatin1String(v.first))->SetValue(v.second);
    return ds->ExecSQL();
}

// --- settings and the customer's mobile ----------------------------------------------------------------------

bool TdmFuncoesGeraisServer::UsaSMS(int iPfEmpresa, int iPfRevenda) {
    // A dealer without a CAC_PARAMETRO row does not use SMS; only the exact value "S" turns it on.
    TSQLDataSet* ds = Abre(Sds("sdsSMSAux"),
                           QStringLiteral("select ENVIAR_MENSAGEM_SMS from CAC_PARAMETRO where "
                                          "EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
                           {{"EMPRESA", iPfEmpresa}, {"REVENDA", iPfRevenda}});
    const bool usa = Campo(ds, "ENVIAR_MENSAGEM_SMS") == QLatin1String("S");
    ds->Close();
    return usa;
}

bool TdmFuncoesGeraisServer::SMSConfigurado(int iPfEmpresa, int iPfRevenda, const QString& sPfTipoSMS,
                                            const QString& sPfTipoOS) {
    // All enabling columns are fetched in one query, so a single read answers for any event letter
    // and work-order type.
    QStringList colunas;
    for (const TEventoSMS& e : EventosSMS())
        if (e.Habilita) colunas << QLatin1String(e.Habilita);
    for (const TTipoOS& t : kTiposOS)
        colunas << QLatin1String(t.Habilita);
    TSQLDataSet* ds = Abre(Sds("sdsSMSAux"),
                           QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) +
                               QStringLiteral(" from CAC_PARAMETRO where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
                           {{"EMPRESA", iPfEmpresa}, {"REVENDA", iPfRevenda}});
    const TEventoSMS evento = Evento(sPfTipoSMS);
    bool configurado = false;
    // No parameter row, or an event without an enabling column ("M" or an unknown letter), leaves
    // the result false.
    if (!ds->Eof() && evento.Habilita) {
        configurado = Campo(ds, evento.Habilita) == QLatin1String("S");
        // For work-order events the dealer must also enable the order's type. Each letter found in
        // sPfTipoOS overwrites the result in table order I, E, G, R, so the last match decides.
        // Example: "'I','G'" with SMS_OS_INTERNA = "S" and SMS_OS_GARANTIA = "N" gives false. A
        // text holding no known letter also gives false.
        if (configurado && evento.PorTipoOS) {
            bool tipoHabilitado = false;
            for (const TTipoOS& t : kTiposOS)
                if (sPfTipoOS.contains(t.Letra)) tipoHabilitado = Campo(ds, t.Habilita) == QLatin1String("S");
            configurado = tipoHabilitado;
        }
    }
    ds->Close();
    return configurado;
}

// Writes the out parameters only when the customer accepts SMS; otherwise they keep the caller's
// values. A missing customer counts as not accepting.
bool TdmFuncoesGeraisServer::SMSCliente(int iPfCliente, int& iPfCodPais, int& iPfDDD, int& iPfCelular) {
    TSQLDataSet* ds = Abre(Sds("sdsSMSAux"),
                           QStringLiteral("select ACEITA_SMS, PAIS_CELULAR, DDD_CELULAR, CELULAR from FAT_CLIENTE "
                                          "where CLIENTE = :CLIENTE"),
                           {{"CLIENTE", iPfCliente}});
    const bool aceita = Campo(ds, "ACEITA_SMS") == QLatin1String("S");
    if (aceita) {
        iPfCodPais = ds->FieldByName(QStringLiteral("PAIS_CELULAR"))->AsInteger();
        iPfDDD = ds->FieldByName(QStringLiteral("DDD_CELULAR"))->AsInteger();
        iPfCelular = ds->FieldByName(QStringLiteral("CELULAR"))->AsInteger();
    }
    ds->Close();
    return aceita;
}

// --- composing and recording -----------------------------------------------------------------------------------

bool TdmFuncoesGeraisServer::GeraContatoSMS(int iPfCliente, int iPfCodPais, int iPfDDD, int iPfCelular,
                                            const QString& sPfTipoSMS, const QString& sPfTextoTAG, bool bPfPerguntar,
                                            TDBXCallback* cbPfMensagem, const QString& sPfTipoOS, int iPfNroOS,
                                            int iPfNroContato, int iPfEmpresaProposta, int iPfRevendaProposta,
                                            int iPfPropostaProposta) {
    // The parameters, templates and duplicate check use the session's company and dealer; the
    // proposal keys serve only the delivery lookup.
    const int empresa = EmpresaSessao(), revenda = RevendaSessao();
    const TEventoSMS evento = Evento(sPfTipoSMS);
    const QString descricao = QString::fromUtf8(evento.Descricao);
    const bool porTipoOS = evento.PorTipoOS;
    TSQLDataSet* ds = Sds("sdsSMSAux");
    QString tipoOS = sPfTipoOS;

    // A conclusion SMS goes once per work order.
    if (sPfTipoSMS == QLatin1String("C")) {
        // The quotes are stripped so that a quoted type such as "'C'" can match TextoTipoOS for
        // the question; only the conclusion event does this.
        tipoOS.remove(QLatin1Char('\''));
        // Counts the conclusion SMS already recorded by this code (ORIGEM 'A') for this order.
        // When one exists, the call returns false without any message, so repeating a conclusion
        // is silently ignored.
        Abre(ds,
             QStringLiteral("select count(*) from CAC_CONTATO where ORIGEM = 'A' and EMPRESA = :EMPRESA and "
                            "REVENDA = :REVENDA and NRO_OS = :NRO_OS and TIPO_SMS = 'C'"),
             {{"EMPRESA", empresa}, {"REVENDA", revenda}, {"NRO_OS", iPfNroOS}});
        const bool existe = ds->Fields()[0]->AsInteger() > 0;
        ds->Close();
        if (existe) return false;
    }

    // The dealer's SMS parameters and the event's template.
    const QString colunaCarta = evento.Carta ? QLatin1String(evento.Carta) : QStringLiteral("null");
    Abre(ds,
         QStringLiteral("select TIPO_CONTATO_SMS, SUB_TIPO_CONTATO_SMS, ORIGEM_TRAFEGO_SMS, FORMA_CONTATO_SMS, "
                        "SMS_AGENDA_TEMPO, SMS_ENTREGA_HORA, PAIS_CELULAR_PADRAO, ") +
             colunaCarta + QStringLiteral(" CARTA from CAC_PARAMETRO where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
         {{"EMPRESA", empresa}, {"REVENDA", revenda}});
    // A missing parameter row, or an event whose template column is empty, stops with a warning
    // before anything is composed.
    if (ds->Eof() || (evento.Carta && ds->FieldByName(QStringLiteral("CARTA"))->IsNull())) {
        ds->Close();
        EnviaMensagem(cbPfMensagem, QStringLiteral("mtWarning"),
                      QStringLiteral("Parâmetros não informados para o tipo de mensagem SMS selecionado [%1] "
                                     "(Parâmetros Yostra).")
                          .arg(descricao));
        return false;
    }
    TContatoSMS contato;
    contato.TipoContato = ds->FieldByName(QStringLiteral("TIPO_CONTATO_SMS"))->AsInteger();
    contato.SubTipoContato = ds->FieldByName(QStringLiteral("SUB_TIPO_CONTATO_SMS"))->AsInteger();
    contato.OrigemTrafego = ds->FieldByName(QStringLiteral("ORIGEM_TRAFEGO_SMS"))->AsInteger();
    contato.FormaContato = ds->FieldByName(QStringLiteral("FORMA_CONTATO_SMS"))->AsInteger();
    const int agendaTempo = ds->FieldByName(QStringLiteral("SMS_AGENDA_TEMPO"))->AsInteger();
    const rtl::TDateTime entregaHora = ds->FieldByName(QStringLiteral("SMS_ENTREGA_HORA"))->AsDateTime();
    const int paisPadrao = ds->FieldByName(QStringLiteral("PAIS_CELULAR_PADRAO"))->AsInteger();
    const int carta = ds->FieldByName(QStringLiteral("CARTA"))->AsInteger();
    ds->Close();
    contato.Cliente = iPfCliente;
    // A country code of 0 means the customer's mobile has none, and the dealer's default is used
    // instead. Example: 0 with PAIS_CELULAR_PADRAO 55 records 55, while 351 stays 351.
    contato.CodPais = iPfCodPais == 0 ? paisPadrao : iPfCodPais;
    contato.DDD = iPfDDD;
    contato.Celular = iPfCelular;
    contato.NroOS = iPfNroOS;
    contato.NroContato = iPfNroContato;
    contato.Letra = sPfTipoSMS;

    // The text.
    QString texto;
    // Direct mail takes the caller's text as the message itself, with no template and no tag
    // filling.
    if (sPfTipoSMS == QLatin1String("M")) {
        texto = sPfTextoTAG;
    } else {
        // The template is looked up by company and template number; a missing or blank text stops
        // with a warning.
        Abre(ds, QStringLiteral("select TEXTO from CAC_TEXTO_CARTA where EMPRESA = :EMPRESA and TEXTO_CARTA = :CARTA"),
             {{"EMPRESA", empresa}, {"CARTA", carta}});
        texto = Campo(ds, "TEXTO");
        ds->Close();
        if (rtl::Trim(texto).isEmpty()) {
            EnviaMensagem(
                cbPfMensagem, QStringLiteral("mtWarning"),
                QStringLiteral("Carta não cadastrada para o tipo de mensagem SMS selecionado [%1].").arg(descricao));
            return false;
        }
        // The lambda reuses ds, so it is called only after ds has been closed by the step before
        // it. It returns the trimmed full name, or the empty text when no customer row exists.
        auto nomeCliente = [&] {
            Abre(ds, QStringLiteral("select NOME from FAT_CLIENTE where CLIENTE = :CLIENTE"),
                 {{"CLIENTE", iPfCliente}});
            const QString nome = rtl::Trim(Campo(ds, "NOME"));
            ds->Close();
            return nome;
        };
        // For a vehicle delivery the model and consultant come from the proposal's delivery
        // schedule, each cut to its first word. The customer tag is filled here with the first
        // name only, before the general block below looks for that tag.
        if (sPfTipoSMS == QLatin1String("T")) {
            Abre(ds,
                 QStringLiteral("select U.NOME, M.DES_MODELO from VEI_AGENDA_ENTREGA A "
                                "inner join GER_USUARIO U on (U.USUARIO = A.USUARIO) "
                                "inner join VEI_VEICULO V on (V.EMPRESA = A.EMPRESA and V.VEICULO = A.VEICULO) "
                                "inner join VEI_MODELO M on (M.EMPRESA = V.EMPRESA and M.MODELO = V.MODELO) "
                                "where A.EMPRESA = :EMPRESA and A.REVENDA = :REVENDA and A.PROPOSTA = :PROPOSTA"),
                 {{"EMPRESA", iPfEmpresaProposta}, {"REVENDA", iPfRevendaProposta}, {"PROPOSTA", iPfPropostaProposta}});
            const QString modelo = PrimeiraPalavra(rtl::Trim(Campo(ds, "DES_MODELO")));
            const QString consultor = PrimeiraPalavra(rtl::Trim(Campo(ds, "NOME")));
            ds->Close();
            Substitui(QStringLiteral("<MODELO>"), modelo, texto);
            Substitui(QStringLiteral("<NOME CONSULTOR>"), consultor, texto);
            Substitui(QStringLiteral("<NOME CLIENTE>"), PrimeiraPalavra(nomeCliente()), texto);
        }
        // For an appointment, the consultant is the seller scheduled on the service record of the
        // given contact number; the query runs only when the template asks for that tag.
        if (sPfTipoSMS == QLatin1String("G") && texto.contains(QStringLiteral("<NOME CONSULTOR>"))) {
            Abre(ds,
                 QStringLiteral("select V.NOME from OFI_ATENDIMENTO A inner join FAT_VENDEDOR V on (V.EMPRESA = "
                                "A.EMPRESA and V.REVENDA = A.REVENDA and V.VENDEDOR = A.VENDEDOR_AGENDADO) "
                                "where A.EMPRESA = :EMPRESA and A.REVENDA = :REVENDA and A.CONTATO = :CONTATO"),
                 {{"EMPRESA", empresa}, {"REVENDA", revenda}, {"CONTATO", iPfNroContato}});
            const QString consultor = PrimeiraPalavra(rtl::Trim(Campo(ds, "NOME")));
            ds->Close();
            Substitui(QStringLiteral("<NOME CONSULTOR>"), consultor, texto);
        }
        // The full name, the first name and the model's first word fill their tags. An empty
        // result from a lookup fills its tag with the empty text.
        if (texto.contains(QStringLiteral("<NOME CLIENTE>")) ||
            texto.contains(QStringLiteral("<PRIMEIRO NOME CLIENTE>"))) {
            const QString nome = nomeCliente();
            // The first of the customer's vehicles followed at the session's dealer, present or past owner.
            Abre(ds,
                 QStringLiteral("select M.DES_MODELO from OFI_FICHA_PROPRIETARIO P "
                                "inner join OFI_FICHA_SEGUIMENTO S on (S.CHASSI = P.CHASSI) "
                                "inner join VEI_MODELO M on (M.MODELO = S.MODELO) "
                                "where P.CLIENTE = :CLIENTE and S.EMPRESA = :EMPRESA and S.REVENDA = :REVENDA"),
                 {{"CLIENTE", iPfCliente}, {"EMPRESA", empresa}, {"REVENDA", revenda}});
            const QString modelo = PrimeiraPalavra(rtl::Trim(Campo(ds, "DES_MODELO")));
            ds->Close();
            Substitui(QStringLiteral("<NOME CLIENTE>"), nome, texto);
            Substitui(QStringLiteral("<PRIMEIRO NOME CLIENTE>"), PrimeiraPalavra(nome), texto);
            Substitui(QStringLiteral("<MODELO>"), modelo, texto);
        }
        // The event's own tag receives the caller's text, for example the order number for "A",
        // "I" and "C", or the appointment date-time for "G". A delivery has no tag of its own.
        if (evento.Tag) Substitui(QLatin1String(evento.Tag), sPfTextoTAG, texto);
    }
    contato.Texto = texto;

    // The question goes through the callback, and only a JSON true goes on; any other answer
    // returns false with nothing recorded. Example: "A" with type "I" asks "Enviar mensagem SMS
    // [Abertura de O.S. - Interna] ao cliente?".
    if (bPfPerguntar) {
        QString pergunta;
        if (porTipoOS) {
            const QString tipo = TextoTipoOS(tipoOS);
            pergunta = QStringLiteral("Enviar mensagem SMS [%1] ao cliente?")
                           .arg(tipo.isEmpty() ? descricao : descricao + QStringLiteral(" - ") + tipo);
        } else if (sPfTipoSMS == QLatin1String("G")) {
            pergunta = QStringLiteral("Enviar mensagem SMS [%1] ao cliente?").arg(descricao);
        } else {
            pergunta = QStringLiteral("Confirma geração da mensagem SMS?");
        }
        if (EnviaMensagem(cbPfMensagem, QStringLiteral("mtConfirmation"), pergunta) != TJSONValue(true)) return false;
    }

    // When it goes out: now, or for a delivery the next day at the dealer's delivery hour.
    rtl::TDateTime momento = Aplicacao ? Aplicacao->DataHora(false, true) : rtl::Now();
    if (sPfTipoSMS == QLatin1String("T"))
        momento = rtl::ComposeDateTime(rtl::DateOf(momento) + 1, rtl::TimeOf(entregaHora));
    contato.Momento = momento;

    // The appointment's reminder, when it falls after the message itself.
    bool lembrete = false;
    // The reminder starts as a copy of the message, so it keeps the same customer, mobile, order
    // and contact numbers.
    TContatoSMS contatoLembrete = contato;
    if (sPfTipoSMS == QLatin1String("G") && agendaTempo > 0) {
        // For an appointment, sPfTextoTAG holds the appointment date-time. SMS_AGENDA_TEMPO counts
        // hours, and dividing by 24 turns them into days. Example: an appointment at 10:00 with 3
        // hours gives a reminder at 07:00. The reminder is recorded only when it falls after the
        // message's own moment.
        const rtl::TDateTime agendamento = rtl::StrToDateTime(sPfTextoTAG);
        contatoLembrete.Momento = agendamento - agendaTempo / 24.0;
        contatoLembrete.Texto = QStringLiteral("Lembrete: ") + texto;
        lembrete = contatoLembrete.Momento > momento;
    }

    // The message and its reminder are recorded together or not at all, so that trying again never sends the
    // customer the message twice.
    try {
        // Any exception inside the unit, from numbering or inserting, becomes an error message
        // through the callback and a false result.
        RunAllOrNothing(Conexao(), QStringLiteral("CONTATO_SMS"), [&] {
            InsereContatoSMS(contato);
            if (lembrete) InsereContatoSMS(contatoLembrete);
        });
        return true;
    } catch (const std::exception& e) {
        EnviaMensagem(cbPfMensagem, QStringLiteral("mtError"),
                      QStringLiteral("Erro ao gravar o contato de SMS") + kQuebra + QStringLiteral("Erro ocorrido: ") +
                          kQuebra + QString::fromUtf8(e.what()));
        return false;
    }
}

// Inserts one contact. The department, number and insert all run on the same connection, so inside
// GeraContatoSMS they share its all-or-nothing unit.
void TdmFuncoesGeraisServer::InsereContatoSMS(const TContatoSMS& c) {
    const int empresa = EmpresaSessao(), revenda = RevendaSessao(), usuario = UsuarioSessao();
    TSQLDataSet* ds = Sds("sdsSMSAux");
    // The department: the user's seller row, else the contact the SMS belongs to, else 0.
    Abre(ds,
         QStringLiteral("select DEPARTAMENTO from FAT_VENDEDOR where EMPRESA = :EMPRESA and REVENDA = :REVENDA and "
                        "USUARIO = :USUARIO"),
         {{"EMPRESA", empresa}, {"REVENDA", revenda}, {"USUARIO", usuario}});
    bool achou = !ds->Eof();
    int departamento = achou ? ds->Fields()[0]->AsInteger() : 0;
    ds->Close();
    // The contact fallback runs only when the user has no seller row and a contact number was
    // given; otherwise the department stays as found, or 0.
    if (!achou && c.NroContato != 0) {
        Abre(ds,
             QStringLiteral("select DEPARTAMENTO from CAC_CONTATO where EMPRESA = :EMPRESA and REVENDA = :REVENDA "
                            "and CONTATO = :CONTATO"),
             {{"EMPRESA", empresa}, {"REVENDA", revenda}, {"CONTATO", c.NroContato}});
        departamento = ds->Eof() ? 0 : ds->Fields()[0]->AsInteger();
        ds->Close();
    }
    // The number comes from the central numbering on the current connection and is checked by
    // NumeroValido before use.
    const int numero = NumeroValido(dmGeralServer->BuscaProximoNumeroTran(Conexao(), empresa, revenda,
                                                                          QStringLiteral("CAC_CONTATO"),
                                                                          QStringLiteral("CONTATO"), 1),
                                    QStringLiteral("CAC_CONTATO"), QStringLiteral("CONTATO"));
    // The optional CONTATO_ORIGEM_SMS column and its value are appended in the same position on
    // both sides of the insert, so the column and value lists stay aligned.
    const bool comOrigem = c.NroContato >= 1;
    const QString n = QStringLiteral("%1");
    // Numbers are written into the SQL text, while the message and the letter are bound as
    // parameters. ORIGEM 'A' is what the conclusion check and the queue look for, and an order
    // number of 0 is stored as null.
    ExecutaComValores(
        ds,
        QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DTA_CONTATO, SITUACAO, DES_CONTATO, "
                       "ATIVO_PASSIVO, DEPARTAMENTO, NRO_OS, TIPO_CONTATO, SUB_TIPO_CONTATO, USUARIO_ABRIU, "
                       "USUARIO_ENCAMINHADO_ORIGINAL, USUARIO_ENCAMINHADO, CLIENTE, FORMA_CONTATO, ORIGEM_TRAFEGO, "
                       "ORIGEM, FORMA_CADASTRO, PAIS_CELULAR_SMS, DDD_CELULAR_SMS, CELULAR_SMS, TIPO_SMS") +
            (comOrigem ? QStringLiteral(", CONTATO_ORIGEM_SMS") : QString()) + QStringLiteral(") values (") +
            QStringList{n.arg(empresa),
                        n.arg(revenda),
                        n.arg(numero),
                        DataHoraPSql(BancoSessao(), c.Momento),
                        QStringLiteral("'A'"),
                        QStringLiteral(":TEXTO"),
                        QStringLiteral("'P'"),
                        n.arg(departamento),
                        c.NroOS == 0 ? QStringLiteral("null") : n.arg(c.NroOS),
                        n.arg(c.TipoContato),
                        n.arg(c.SubTipoContato),
                        n.arg(usuario),
                        n.arg(usuario),
                        n.arg(usuario),
                        n.arg(c.Cliente),
                        n.arg(c.FormaContato),
                        n.arg(c.OrigemTrafego),
                        QStringLiteral("'A'"),
                        QStringLiteral("'A'"),
                        n.arg(c.CodPais),
                        n.arg(c.DDD),
                        n.arg(c.Celular),
                        QStringLiteral(":TIPO_SMS")}
                .join(QStringLiteral(", ")) +
            (comOrigem ? QStringLiteral(", ") + n.arg(c.NroContato) : QString()) + QStringLiteral(")"),
        {{"TEXTO", c.Texto}, {"TIPO_SMS", c.Letra}});
}

bool TdmFuncoesGeraisServer::GravaProvidenciaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente,
                                                 int iPfCodPais, int iPfDDD, int iPfCelular, int iPfFormaContato,
                                                 const QString& tPfDtaProvidencia, const QString& sPfTexto,
                                                 const QString& sPfTipoSMS, TDBXCallback* cbPfMensagem) {
    Q_UNUSED(iPfCliente); // the contact names its customer
    TSQLDataSet* ds = Sds("sdsSMSAux");
    try {
        // The action's date-time is parsed inside the try, before the unit starts.
        const rtl::TDateTime quando = rtl::StrToDateTime(tPfDtaProvidencia);
        const int usuario = UsuarioSessao();
        RunAllOrNothing(Conexao(), QStringLiteral("PROVIDENCIA_SMS"), [&] {
            // The new action's number is one above the contact's highest, read and inserted within
            // the same all-or-nothing unit.
            Abre(ds,
                 QStringLiteral("select max(PROVIDENCIA) from CAC_PROVIDENCIA where EMPRESA = :EMPRESA and REVENDA = "
                                ":REVENDA and CONTATO = :CONTATO"),
                 {{"EMPRESA", iPfEmpresa}, {"REVENDA", iPfRevenda}, {"CONTATO", iPfContato}});
            const int numero = ds->Fields()[0]->AsInteger() + 1;
            ds->Close();
            const QString n = QStringLiteral("%1");
            // The action is recorded as type 'C', subtype 'N', passive 'P', with the session user
            // as both its author and its recipient.
            ExecutaComValores(
                ds,
                QStringLiteral("insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA, USUARIO, "
                               "FORMA_CONTATO, TIPO_PROVIDENCIA, SUB_TIPO_PROVIDENCIA, DTA_PROVIDENCIA, "
                               "DES_PROVIDENCIA, ATIVO_PASSIVO, USUARIO_ENCAMINHADO, PAIS_CELULAR_SMS, "
                               "DDD_CELULAR_SMS, CELULAR_SMS, TIPO_SMS) values (") +
                    QStringList{n.arg(iPfEmpresa), n.arg(iPfRevenda), n.arg(iPfContato), n.arg(numero), n.arg(usuario),
                                n.arg(iPfFormaContato), QStringLiteral("'C'"), QStringLiteral("'N'"),
                                DataHoraPSql(BancoSessao(), quando), QStringLiteral(":TEXTO"), QStringLiteral("'P'"),
                                n.arg(usuario), n.arg(iPfCodPais), n.arg(iPfDDD), n.arg(iPfCelular),
                                QStringLiteral(":TIPO_SMS")}
                        .join(QStringLiteral(", ")) +
                    QStringLiteral(")"),
                {{"TEXTO", sPfTexto}, {"TIPO_SMS", sPfTipoSMS}});
        });
        return true;
    } catch (const std::exception& e) {
        // The dataset is closed here because the failure may have left the max query open.
        ds->Close();
        EnviaMensagem(cbPfMensagem, QStringLiteral("mtError"),
                      QStringLiteral("Erro ao gravar o providência de SMS") + kQuebra +
                          QStringLiteral("Erro ocorrido: ") + kQuebra + QString::fromUtf8(e.what()));
        return false;
    }
}

// --- sending through the module library ----------------------------------------------------------------------

QString TdmFuncoesGeraisServer::EnviaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, const QString& sPfProvedor,
                                         TDBXCallback* cbPfMensagem) {
    // Sending is done by the module library, given the session id. Its result text is returned
    // unchanged.
    return FuncoesGerais01().EnviaSMS(iPfEmpresa, iPfRevenda, iPfContato, sPfProvedor, cbPfMensagem, iPvIDSessao);
}

QString TdmFuncoesGeraisServer::EnviaSMSProvidencia(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfProvidencia,
                                                    const QString& sPfProvedor, TDBXCallback* cbPfMensagem) {
    // Same as EnviaSMS, for one follow-up action of the contact.
    return FuncoesGerais01().EnviaSMSProvidencia(iPfEmpresa, iPfRevenda, iPfContato, iPfProvidencia, sPfProvedor,
                                                 cbPfMensagem, iPvIDSessao);
}

int TdmFuncoesGeraisServer::BuscaFrequenciaSMS(int iPfEmpresa, int iPfRevenda) {
    // The queue's sending frequency is also read by the module library for the dealer.
    return FuncoesGerais01().BuscaFrequenciaSMS(iPfEmpresa, iPfRevenda, iPvIDSessao);
}

// --- the queue -----------------------------------------------------------------------------------------------

namespace {

// The queue: contacts recorded here and follow-up actions, not sent yet, with a complete mobile and a customer.
// destino joins the three phone parts; grava is the extra column of the cast form.
QString FilaSMS(const QString& destinoContato, const QString& destinoProvidencia, const QString& grava) {
    // Both selects return the same columns in the same order, so that union all can join them.
    // PROVIDENCIA is 0 and ORIGEM 'C' for contacts, and ORIGEM 'P' for actions. The contact arm
    // keeps only rows recorded here, while the action arm takes every unsent action with a
    // complete mobile. Only rows whose STATUS_SMS is still null are waiting.
    return QStringLiteral(
               "select C.EMPRESA, C.REVENDA, C.CONTATO, C.SMS, C.PAIS_CELULAR_SMS, C.DDD_CELULAR_SMS, C.CELULAR_SMS, "
               "%1 DESTINO_SMS, C.STATUS_SMS, C.TIPO_SMS, F.NOME, C.DTA_CONTATO DATA, 0 PROVIDENCIA, "
               "cast('C' as varchar(1)) ORIGEM, cast('Contato' as varchar(20)) DES_ORIGEM%3 "
               "from CAC_CONTATO C inner join FAT_CLIENTE F on (F.CLIENTE = C.CLIENTE) "
               "where C.EMPRESA = :Empresa and C.REVENDA = :Revenda and C.ORIGEM = 'A' and C.STATUS_SMS is null "
               "and C.PAIS_CELULAR_SMS > 0 and C.DDD_CELULAR_SMS > 0 and C.CELULAR_SMS > 0 "
               "union all "
               "select P.EMPRESA, P.REVENDA, P.CONTATO, P.SMS, P.PAIS_CELULAR_SMS, P.DDD_CELULAR_SMS, P.CELULAR_SMS, "
               "%2 DESTINO_SMS, P.STATUS_SMS, P.TIPO_SMS, F.NOME, P.DTA_PROVIDENCIA DATA, P.PROVIDENCIA, "
               "cast('P' as varchar(1)) ORIGEM, cast('Providência' as varchar(20)) DES_ORIGEM%3 "
               "from CAC_PROVIDENCIA P inner join CAC_CONTATO C on (C.EMPRESA = P.EMPRESA and C.REVENDA = P.REVENDA "
               "and C.CONTATO = P.CONTATO) inner join FAT_CLIENTE F on (F.CLIENTE = C.CLIENTE) "
               "where P.EMPRESA = :Empresa and P.REVENDA = :Revenda and P.STATUS_SMS is null "
               "and P.PAIS_CELULAR_SMS > 0 and P.DDD_CELULAR_SMS > 0 and P.CELULAR_SMS > 0")
        .arg(destinoContato, destinoProvidencia, grava);
}

// Builds the destination expression for one table alias. Example: "C" without conversion gives
// "C.PAIS_CELULAR_SMS || C.DDD_CELULAR_SMS || C.CELULAR_SMS", and with conversion each part is
// wrapped as cast(... as varchar(100)) before joining.
QString Destino(const QString& apelido, bool convertido) {
    QStringList partes;
    for (const char* coluna : {"PAIS_CELULAR_SMS", "DDD_CELULAR_SMS", "CELULAR_SMS"}) {
        const QString campo = apelido + QLatin1Char('.') + QLatin1String(coluna);
        partes << (convertido ? QStringLiteral("cast(%1 as varchar(100))").arg(campo) : campo);
    }
    return partes.join(QStringLiteral(" || "));
}

} // namespace

// Built once per process; this form joins the phone columns without casts and adds no extra
// column.
const QString& TdmFuncoesGeraisServer::TextoFilaSMS() {
    static const QString texto = FilaSMS(Destino(QStringLiteral("C"), false), Destino(QStringLiteral("P"), false), {});
    return texto;
}

// Also built once; each phone part is cast to text before joining, and the constant column GRAVA
// 'S' is added to both arms of the union.
const QString& TdmFuncoesGeraisServer::TextoFilaSMSConvertido() {
    static const QString texto = FilaSMS(Destino(QStringLiteral("C"), true), Destino(QStringLiteral("P"), true),
                                         QStringLiteral(", cast('S' as varchar(1)) GRAVA"));
    return texto;
}

// The dataset is closed before its command text changes, so the next open runs the converted
// queue.
void TdmFuncoesGeraisServer::SetSQLsdsEnviaSMS() {
    TSQLDataSet* ds = Sds("sdsEnviaSMS");
    ds->Close();
    ds->SetCommandText(TextoFilaSMSConvertido());
}

// After each open, the key fields are set. GRAVA is a computed constant, so its provider flags are
// cleared to leave it out of update statements, and it is made optional so that it needs no value.
void TdmFuncoesGeraisServer::sdsEnviaSMSAfterOpen(TDataSet* DataSet) {
    MarcaChave(DataSet, {{QStringLiteral("EMPRESA"), QStringLiteral("REVENDA"), QStringLiteral("CONTATO")},
                         false,
                         {QStringLiteral("NOME")}});
    if (TField* grava = DataSet->FindField(QStringLiteral("GRAVA"))) {
        grava->ProviderFlags = {};
        grava->Required = false;
    }
}

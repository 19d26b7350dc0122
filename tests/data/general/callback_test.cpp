// The two message sinks: dialogs by kind, replies, and the error reports of the general sink.
#include "data/general/error_report.h"
#include "data/general/message_callback.h"
#include "tests/data/general/fixture.h"

using ui::MsgType;
using ui::ScriptedDialogs;

namespace {

struct Caso {
    QString texto;
    MsgType tipo;
    QString mostrado;
    int resposta;          // the user's answer (0: none queued)
    TJSONValue utils;      // reply of the utilities' sink
    TJSONValue geral;      // reply of the general sink
};

}  // namespace

TEST(Sinks, TextMessagesShowByKindAndReply) {
    const TJSONValue F(false), T(true);
    const QList<Caso> casos{
        {"mtInformation#$#Gravado.", MsgType::Information, "Gravado.", 0, F, F},
        {"mtError#$#[Erro 2064] Falhou", MsgType::Error, "[Erro 2064] Falhou", 0, F, F},
        {"mtWarning#$#Atenção", MsgType::Warning, "Atenção", 0, F, F},
        {"mtCustom#$#Livre", MsgType::Custom, "Livre", 0, F, F},
        {"mtConfirmation#$#Continua?", MsgType::Confirmation, "Continua?", ui::mrYes, T, T},
        {"mtConfirmation#$#Continua?", MsgType::Confirmation, "Continua?", ui::mrNo, F, F},
        {"mtConfirmationDLL#$#Exclui?", MsgType::Confirmation, "Exclui?", ui::mrYes, JSONString("SIM"), T},
        {"mtConfirmationDLL#$#Exclui?", MsgType::Confirmation, "Exclui?", ui::mrNo, JSONString("NAO"), F},
        // A library's question word anywhere makes the utilities' reply a text, whatever the dialog.
        {"mtError#$#falha em mtConfirmationDLL", MsgType::Error, "falha em mtConfirmationDLL", 0, JSONString("NAO"), F},
        // The kind is found anywhere in the text, in a fixed order.
        {"mtWarning#$#o mtError aparece", MsgType::Error, "o mtError aparece", 0, F, F},
        // Only the first separator cuts.
        {"mtError#$#a#$#b", MsgType::Error, "a#$#b", 0, F, F},
        // Without a separator the whole text is a warning, even when it starts with a kind.
        {"mtError sem separador", MsgType::Warning, "mtError sem separador", 0, F, F},
    };
    ZuboUtils::CreateCallback();
    udmGeral::CreateCallback(nullptr);
    for (const Caso& c : casos) {
        for (TMessageCallback* sink : {ZuboUtils::cbMensagemUtils, udmGeral::cbMensagemGeral}) {
            ui::ScriptedDialogsGuard dialogs;
            if (c.resposta) dialogs->queueAnswer(c.resposta);
            const TJSONValue r = sink->Execute(JSONString(c.texto));
            ASSERT_EQ(dialogs->shown().size(), 1u) << c.texto.toStdString();
            const ScriptedDialogs::Shown& s = dialogs->shown()[0];
            EXPECT_EQ(s.type, c.tipo) << c.texto.toStdString();
            EXPECT_EQ(s.text, c.mostrado);
            EXPECT_EQ(s.buttons, c.tipo == MsgType::Confirmation ? ui::mbYesNo : ui::mbOK);
            EXPECT_EQ(r, sink == ZuboUtils::cbMensagemUtils ? c.utils : c.geral) << c.texto.toStdString() << " " << r.dump();
        }
    }
}

TEST(Sinks, InputBoxAndOtherValues) {
    ZuboUtils::CreateCallback();
    udmGeral::CreateCallback(nullptr);
    {
        ui::ScriptedDialogsGuard dialogs;
        dialogs->queueInput("42");
        EXPECT_EQ(udmGeral::cbMensagemGeral->Execute(JSONString("InputBox#$#Título#$#Quantidade:#$#1")), JSONString("42"));
        ASSERT_EQ(dialogs->shown().size(), 1u);
        EXPECT_EQ(dialogs->shown()[0].caption, "Título");
        EXPECT_EQ(dialogs->shown()[0].text, "Quantidade:");
        EXPECT_EQ(dialogs->shown()[0].offered, "1");
        dialogs->queueInputCancel();
        EXPECT_EQ(ZuboUtils::cbMensagemUtils->Execute(JSONString("InputBox#$#T#$#P#$#padrão")), JSONString("padrão"));
    }
    {
        // A number is shown by its digits; true shows nothing in the general sink and its text in the utilities'.
        ui::ScriptedDialogsGuard dialogs;
        EXPECT_EQ(udmGeral::cbMensagemGeral->Execute(TJSONValue(123)), TJSONValue(false));
        EXPECT_EQ(udmGeral::cbMensagemGeral->Execute(TJSONValue(true)), TJSONValue(false));
        EXPECT_EQ(udmGeral::cbMensagemGeral->Execute(TJSONValue::array()), TJSONValue(false));
        EXPECT_EQ(ZuboUtils::cbMensagemUtils->Execute(TJSONValue(true)), TJSONValue(false));
        EXPECT_EQ(dialogs->texts(), QStringList({"123", "true"}));
    }
}

TEST(Sinks, ErrorReportIsReadAsJson) {
    TRelatorioErro anterior{"frmA", "antiga", "select 1", "e", 9, 9, 9};
    const TJSONValue objeto = TJSONValue::parse(
        R"({"PMens":"Falhou \"aspas\"","PSQL":"select 'a' from T where C = 'c:\\pasta'\r\n","Outro":"x","PUsuario":"5","PEmpresa":1})");
    const TRelatorioErro r = LeRelatorioErro(objeto, anterior);
    EXPECT_EQ(r.PForm, "frmA");  // missing: the previous report's value
    EXPECT_EQ(r.PMens, "Falhou \"aspas\"");
    EXPECT_EQ(r.PSQL, "select 'a' from T where C = 'c:\\pasta'\r\n");
    EXPECT_EQ(r.PEmesage, "e");
    EXPECT_EQ(r.PUsuario, 5);
    EXPECT_EQ(r.PEmpresa, 1);
    EXPECT_EQ(r.PRevenda, 9);
    for (const char* ruim : {R"({"PUsuario":"5a"})", R"({"PEmpresa":"1.5"})", R"({"PRevenda":""})"})
        EXPECT_THROW(LeRelatorioErro(TJSONValue::parse(ruim), anterior), rtl::EConvertError) << ruim;
    // What the server builds reads back as it was.
    const TRelatorioErro ida{"f", "m\n\"x\"", "q\\", "e", -1, 0, 2147483647};
    const TRelatorioErro volta = LeRelatorioErro(TJSONValue::parse(MontaRelatorioErro(ida).dump()), {});
    EXPECT_EQ(volta.PMens, ida.PMens);
    EXPECT_EQ(volta.PSQL, ida.PSQL);
    EXPECT_EQ(volta.PUsuario, -1);
    EXPECT_EQ(volta.PRevenda, 2147483647);
}

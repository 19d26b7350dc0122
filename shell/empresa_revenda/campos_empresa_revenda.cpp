/*
 * Builds, once, the ordered list of field rows for the company and dealer settings pages, plus the
 * lists of those pages. Monta drives a TTabela builder: Pagina and Grupo set the current page,
 * data source and group, and each row call stamps that state onto a new TCampo appended to Linhas.
 * Row order is therefore call order, and a row's page and group are whatever the last Pagina or
 * Grupo call before it set. Lookup rows get their list, key and shown column from small helpers.
 * Campos caches Monta's result for the program's life, and PaginasEmpresa and PaginasRevenda name
 * the pages in order, one list per data source.
 */
#include "shell/empresa_revenda/campos_empresa_revenda.h"

namespace empresa_revenda {

namespace {

using T = TTipoCaixa;

// Fills the table page by page and group by group, so each row names only what is its own.
class TTabela {
public:
    // Rows in the order they were added; Monta hands this list back whole. Because Monta sets each
    // page once, the rows of one page sit together.
    QList<TCampo> Linhas;

    // Starts a page: later rows take this name and source. The source falls back to Revenda when
    // none is passed, so the first Pagina call after the company pages switches back to dealer
    // rows without naming the source.
    TTabela& Pagina(const QString& pagina, TFonte fonte = TFonte::Revenda) {
        pagina_ = pagina;
        fonte_ = fonte;
        // Emptying the group here means a group never carries over into the next page, even if no
        // Grupo({}) closed it.
        grupo_.clear();
        return *this;
    }
    // The group holds for every later row of the current page until the next Grupo or Pagina call;
    // Grupo({}) returns to rows without a group.
    TTabela& Grupo(const QString& grupo) {
        grupo_ = grupo;
        return *this;
    }
    // Copies the current page, group and source onto a fresh row with the given column, label,
    // kind and size. A size of 0 is what every row gets when none is passed.
    TCampo& Linha(const QString& coluna, const QString& rotulo, TTipoCaixa tipo, int tamanho = 0) {
        TCampo c;
        c.Pagina = pagina_;
        c.Grupo = grupo_;
        c.Coluna = coluna;
        c.Rotulo = rotulo;
        c.Tipo = tipo;
        c.Tamanho = tamanho;
        c.Fonte = fonte_;
        Linhas.append(c);
        // Returns the row itself so callers can set fields the shorthand methods don't take, such
        // as SoLeitura or Nome. The reference points into Linhas, so it has to be used before the
        // next row is appended, as a QList may move its items when it grows.
        return Linhas.last();
    }
    // Txt, Chk, Num and Outro each add one row of their kind and return the builder rather than
    // the row, which is what lets the calls below chain. Chk takes no size, so check rows always
    // keep Tamanho 0.
    TTabela& Txt(const QString& coluna, const QString& rotulo, int tamanho = 0) {
        Linha(coluna, rotulo, T::Texto, tamanho);
        return *this;
    }
    TTabela& Chk(const QString& coluna, const QString& rotulo) {
        Linha(coluna, rotulo, T::Marca);
        return *this;
    }
    TTabela& Num(const QString& coluna, const QString& rotulo, int tamanho = 0) {
        Linha(coluna, rotulo, T::Numero, tamanho);
        return *this;
    }
    // Options as "code=text" pairs.
    TTabela& Opc(const QString& coluna, const QString& rotulo, const QStringList& pares) {
        // Codes and texts are appended in step, so index i of Codigos belongs with index i of
        // Textos, and the option count is the number of pairs.
        TCampo& c = Linha(coluna, rotulo, T::Opcoes);
        for (const QString& p : pares) {
            // Splits at the first '=' only, so a text may itself hold '='. For example, "3=Regime
            // Normal" gives code "3" and text "Regime Normal". A pair without '=' makes indexOf
            // return -1, so left(-1) and mid(0) both give the whole pair as code and as text.
            const int i = p.indexOf(QLatin1Char('='));
            c.Codigos << p.left(i);
            c.Textos << p.mid(i + 1);
        }
        return *this;
    }
    TTabela& Lkp(const QString& coluna, const QString& rotulo, const QString& lista, const QString& chave,
                 const QString& mostra, int tamanho = 0) {
        // The list name, key column and shown column are stored as given; nothing here checks
        // them.
        TCampo& c = Linha(coluna, rotulo, T::Lista, tamanho);
        c.Lista = lista;
        c.ChaveLista = chave;
        c.MostraLista = mostra;
        return *this;
    }
    // For kinds without a shorthand of their own (date, time, password, memo, button, image,
    // scale, key), with an optional size.
    TTabela& Outro(const QString& coluna, const QString& rotulo, TTipoCaixa tipo, int tamanho = 0) {
        Linha(coluna, rotulo, tipo, tamanho);
        return *this;
    }

private:
    // Current page and group, stamped onto each new row; both start empty, so a row added before
    // any Pagina call would have no page.
    QString pagina_, grupo_;
    // Current source, Revenda until a Pagina call names another.
    TFonte fonte_ = TFonte::Revenda;
};

// Only Campos calls this in the file, and Campos caches the result, so the table is built once per
// program. Each call starts from an empty builder.
QList<TCampo> Monta() {
    TTabela t;
    // Lists of the lookups.
    const QString obs = QStringLiteral("dsObservacaoPadrao"), cfop = QStringLiteral("dsCodFiscalOperacao"),
                  trib = QStringLiteral("dsCodigoTributacao"), form = QStringLiteral("dsFormularios"),
                  usu = QStringLiteral("dsUsuarioCon"), ws = QStringLiteral("dsWebServices");
    // Each helper adds one lookup row to t with a fixed list, key and shown column, so only the
    // column and label change per call. They capture t by reference and return nothing. That is
    // why the chains below break off around them and resume with t. The rows they add take
    // whatever page and group t holds at that moment.
    const auto Obs = [&](const QString& col, const QString& rot) {
        t.Lkp(col, rot, obs, QStringLiteral("OBSERVACAO_PADRAO"), QStringLiteral("ABREVIADA"));
    };
    const auto Cfop = [&](const QString& col, const QString& rot) {
        t.Lkp(col, rot, cfop, QStringLiteral("CODFISCAL_OPERACAO"), QStringLiteral("DES_CODFISCAL_OPERACAO"));
    };
    const auto Trib = [&](const QString& col, const QString& rot) {
        t.Lkp(col, rot, trib, QStringLiteral("CODIGO_TRIBUTACAO"), QStringLiteral("DES_CODIGO_TRIBUTACAO"));
    };
    const auto Form = [&](const QString& col, const QString& rot) {
        // Every form lookup gets size 3.
        t.Lkp(col, rot, form, QStringLiteral("FORMULARIO"), QStringLiteral("DES_FORMULARIO"), 3);
    };
    // Size is 0 unless passed; only USUARIO_RETORNO passes one (5).
    const auto Usu = [&](const QString& col, const QString& rot, int tamanho = 0) {
        t.Lkp(col, rot, usu, QStringLiteral("USUARIO"), QStringLiteral("NOME"), tamanho);
    };
    const auto Ws = [&](const QString& col, const QString& rot) {
        // Web-service lookups list WS_UF as key and show DESCRICAO.
        t.Lkp(col, rot, ws, QStringLiteral("WS_UF"), QStringLiteral("DESCRICAO"));
    };

    // --- company ---
    for (const char* pagina : {"Empresas", "Mobile"}) {
        // Both company pages get the same code row, so EMPRESA appears twice, once per page, each
        // read-only with size 7.
        t.Pagina(QString::fromUtf8(pagina), TFonte::Empresa);
        // SoLeitura is set through the reference Linha returns, before any further row is
        // appended.
        t.Linha(QStringLiteral("EMPRESA"), QStringLiteral("Código"), T::Texto, 7).SoLeitura = true;
    }
    // The loop leaves t on "Mobile" with the company source, so this row belongs to that page.
    t.Txt("DIR_FOTO_VEI", "Diretório de Imagens de Veículos");
    // The last company page. The next Pagina call omits the source and so moves back to dealer
    // rows.
    t.Pagina("Controle Versão/Certificado", TFonte::Empresa)
        .Chk("AVISAR_NOVA_VERSAO", "Avisar sobre novas versões")
        .Outro("USUARIOS_MENSAGEM", "Usuários que receberão alerta", T::Botao)
        .Txt("ENDERECO_WEB", "Endereço Web")
        .Txt("INTERVALO_VERIFICACAO", "Intervalo (minutos)")
        .Chk("VERIFICA_CERTIFICADO", "Verifica certificados digital");

    // --- dealer: general pages ---
    t.Pagina("&Propriedades")
        .Txt("REVENDA", "Código")
        .Txt("NOME_FANTASIA", "Nome Fantasia")
        .Txt("RAZAO_SOCIAL", "Razão Social")
        .Txt("CNPJ", "CNPJ", 18)
        .Outro("DTA_PROCESSAMENTO", "Data Processamento", T::Data)
        .Txt("INSC_ESTADUAL", "Inscrição Estadual")
        .Txt("INSC_MUNICIPAL", "Inscrição Municipal")
        .Lkp("MARCA", "Marca", "dsMarca", "MARCA", "NOME_MARCA")
        .Txt("CLIENTE", "Código de Cliente")
        .Opc("TIPO_MARCA", "Tipo da Revenda",
             {"A=Automóveis", "C=Caminhões", "M=Motos", "T=Tratores/Imp. Agrícolas", "Q=Máquinas",
              "P=Posto de Combustível"});
    // These three rows have no column: Linha gets an empty string for it, and Nome identifies them
    // instead. They still take page "&Propriedades" and the dealer source set above.
    t.Linha({}, "Código Empresa EIS", T::Texto).Nome = QStringLiteral("edtEmpresaEIS");
    t.Linha({}, "Código Revenda EIS", T::Texto).Nome = QStringLiteral("edtRevendaEIS");
    t.Linha({}, "Loga SQL's para Arquivo (monitor.txt)", T::Marca).Nome = QStringLiteral("chkLogaSQL");

    // Lookups written inline, not through the helpers, pass their own list, key and shown column;
    // TIPOVIA is the only one here with a size (8).
    t.Pagina("&Endereço")
        .Lkp("TIPOVIA", "Via", "dsTipoVia", "TIPOVIA", "DES_TIPOVIA", 8)
        .Txt("ENDERECO", "Endereço")
        .Txt("NRO_ENDERECO", "Número", 6)
        .Txt("COMPLEMENTO", "Complemento")
        .Txt("BAIRRO", "Bairro")
        .Txt("CEP", "Cep", 8)
        .Txt("CIDADE", "Cidade")
        .Lkp("UF", "Estado", "dsEstado", "UF", "NOME");

    // Ungrouped rows only. The chain stops at EH_ENCERRAMES_CONVERSAO so that row's note can be
    // set before more rows are added.
    t.Pagina("P&arâmetros>Geral")
        .Chk("CDCI_AUTOMATICO", "C.D.C.I. Automático")
        .Chk("DESC_ICMS", "Descontar ICMS de Acréscimo Financeiro")
        .Chk("BLOQ_VENDA_VEIC_NOVO_OS_INT", "Bloquear Venda de Veículo Novo com O.S.")
        .Num("PCT_ISSQN", "I S S Q N  (%)", 5)
        .Num("PCT_IR", "Imposto de Renda  - Serviços (%)", 5)
        .Chk("LUCRO_PRESUMIDO", "Regime de Lucro Presumido")
        .Lkp("REVENDA_INTEGRACAO_CONTABIL", "Revenda para Integração Contábil", "dsRevendaCon", "REVENDA",
             "NOME_FANTASIA")
        .Chk("BLOQ_VENDA_PRAZO", "Bloquear Venda a prazo para Clientes sem CPF/CNPJ")
        .Chk("ESTPECAS_ST", "Estoque de Pecas Subst.Tribut.")
        .Num("MARGEM_LUCRO", "Margem de Lucro (%)", 5)
        .Chk("SOMA_FRETEPF_ICMRET", "Soma Frete por Fora na Base ICM Retido")
        .Chk("IPI_VENDA", "Tributa IPI na Venda")
        .Chk("PROCESSO_DESPESA", "Utiliza Processo de Despesas")
        .Num("ICMS_INTERESTADUAL", "ICMS Interestadual (%)", 5)
        .Txt("TEMPO_NOTA", "Intervalo Reimpressão N.F.:", 5)
        .Chk("IMPRIME_NF_AJUSTE_INV", "Imprime N.F. nos Ajustes Inventário")
        .Chk("BASE_ISSQN_BRUTA", "Calcular Base e Valor ISSQN com Valor Bruto dos Serviços")
        .Chk("EMITIR_CONTRANOTA", "Revenda Emite Contranota")
        .Chk("LIMPAR_PARAMETROS_CONSULTAS", "Limpar parâmetros das consultas")
        .Chk("EH_ENCERRAMES_CONVERSAO", "Encerramento de mês de conversão");
    // Linhas.last() is the row just added, EH_ENCERRAMES_CONVERSAO. Any row appended before this
    // line would take the note instead.
    t.Linhas.last().Nota = QStringLiteral(" (Gerencial, Executiva, Histórico Cliente, Est. Intermediário)");
    // The chain resumes on the same page and with no group, since nothing in between changed
    // either.
    t.Chk("DEVOLVE_COM_ADJUDICACAO", "A Revenda usa o processo de devolução com Adjudicação de Imposto")
        .Chk("RATEIO_DESPESA_CONTABIL", "Utiliza Rateio Despesas Contábeis")
        .Chk("RATEIO_DESPESA_GERENCIAL", "Utiliza Rateio Despesas Gerenciais")
        .Chk("CONTABILIDADE_SUMARIZADA", "Utiliza movimento contábil sumarizado")
        .Num("PCT_IR_PECAS", "Imposto de Renda - Peças (%)", 5)
        .Num("PCT_IR_SERVICOS_GOVERNO", "Imposto de Renda Orgão Federal -Serviços (%)", 5)
        .Chk("USA_CONVENIO_DESPESAS", "Utiliza Convênio Despesas")
        .Chk("BLOQ_VENDA_VEIC_USADO_OS_INT", "Bloquear Venda de Veículo Usado com O.S.")
        .Chk("NAOTIRA_ICMS_FRETEPF_ICMRET", "Subtrai  val. ICMS do frete por fora do ICMS Retido")
        .Chk("INTEGRA_TITULOPGTO_CONT", "Integrar na contabilidade o pagamento do Títulos a Receber para PIS ST, "
                                        "COFINS ST, CSLL e IRPJ.")
        .Chk("VER_ORCAMENTO_DESPESA", "Verifica Orçamento")
        .Chk("ZERAR_VALOR_DESCONTO_NFSE", "Zerar valor de desconto na NFS-e")
        .Chk("BLOQ_EMISSAO_DATA_DIF_ATUAL", "Bloquear emissão de notas fiscais  quando a data do frente de caixa "
                                            "for diferente da data atual.")
        .Chk("BLOQ_CLIENTE_OUTROS", "Bloquear emissão de notas fiscais para o tipo de clientes Outros.")
        .Num("VAL_MINIMO_RETER_IRRF", "Valor mínimo para reter Imposto de Renda:")
        .Chk("INTEGRA_TITULOPGTO_CONT_CP", "Integrar na contabilidade o pagamento do Títulos a Pagar para PIS ST, "
                                           "COFINS ST, CSLL e IRPJ.")
        .Chk("INTEGRA_DESCONTO_SEPARADO",
             "Integrar na contabilidade o valor do desconto em lançamentos separados.")
        .Chk("CLICAR_UMA_VEZ_NFE", "Habilitar uma vez o botão \"Envia NF-e para SEFAZ\" no Frente de caixa aba "
                                   "\"NF-e Pendentes\".")
        .Chk("INTEGRA_NFDESCLIV_CONT", "Integrar na contabilidade pela NF os valores: PIS ST, COFINS ST, CSLL e "
                                       "IRPJ nas notas de descrição livre.")
        .Chk("SUBTRICMSRET_TOTNF_LANCCONTAB",
             "Subtrair o valor ICMS Retido do Valor do Total da nota no Lançamento Contábil.");

    // The tax-regime option splits at its first '=', so its codes are "1", "2" and "3" and the
    // dash inside the second text stays in the text.
    t.Pagina("P&arâmetros>Outros Parâmetros")
        .Chk("PRECISA_SECAOOFI_NFDESPESA", "É obrigatório informar a seção da oficina na geração de notas fiscais "
                                           "de despesa do departamento de oficina.")
        .Chk("PERMITE_NF_DESP_CLIENTE", "Permite a inclusão de notas fiscais de despesa de Clientes.")
        .Opc("COD_REGIME_TRIBUTARIO", "Código de Regime Tributário",
             {"1=Simples Nacional", "2=Simples Nacional – excesso de sublimite de receita bruta", "3=Regime Normal"})
        .Chk("ARREDONDA_ISSQN", "Arrendondar o valor de ISSQN")
        .Chk("CONSISTE_SIMULACAO_RES", "Bloquear Simulação/Apuração de Resultado com Inconsistências.")
        .Chk("REVENDA_MONTADORA", "Revenda Montadora ?");
    // Hides REVENDA_MONTADORA, the row the chain above ended with.
    t.Linhas.last().Oculta = true;
    // Each group runs from one Grupo call to the next. Rows with an empty label, such as
    // LOGO_AGENDA, TEMPOESPERA_SAP and QDT_HORAS_DIF_SERVIDOR, each sit alone in a group whose
    // name is the only caption the table gives them.
    t.Grupo("Dados para a geração da Base do Valor do ICMS Retido do Frete Por Fora  da entrada de peças:")
        .Num("PCT_MVA_ICMSST_FPF", "% MVA", 5)
        .Num("PCT_ALIQICMS_ICMSRET_PF", "% ICMS", 5)
        .Grupo("Logo Central de Agendamentos")
        .Outro("LOGO_AGENDA", "", T::Imagem)
        .Grupo({})
        .Chk("SELECIONA_MUNICIPIO_ISSQN", "Na geração do arquivo de NFE-s (Livros ISSQN), selecionar município "
                                          "diferente da revenda que está logado?")
        .Chk("OBRIGAR_FONTE_FORNEC_NFENTRADA", "Bloquear  Notas de Entrada sem Fonte Fornecedora Informada.")
        .Grupo("Tempo máximo de espera por retorno do SAP (em segundos)")
        .Txt("TEMPOESPERA_SAP", "")
        .Grupo("Diferença Horário Servidor")
        .Num("QDT_HORAS_DIF_SERVIDOR", "")
        .Grupo({})
        .Opc("FUSO_HORARIO", "Fuso Horário(UTC)", {"1=-01:00", "2=-02:00", "3=-03:00", "4=-04:00"})
        .Chk("UTILIZA_SUFRAMA_NORDESTE", "Para calcular o ICMS como Desconto dos clientes inscritos no SUFRAMA, "
                                         "usar a fórmula usada nos estados do Nordeste.")
        .Chk("USA_NOTA_FISCAL_GAUCHA", "Revenda utiliza N.F. Gaúcha-RS / N.F. Cidadã - PA?")
        .Chk("CONSISTIR_CNPXML", "Bloquear importação de XML de entrada quando o CNPJ do destinatário for "
                                 "diferente do CNPJ da revenda.")
        .Chk("USAR_4DECIMAIS_PECAS",
             "Revenda usará 4 casas decimais no valor unitário das notas fiscais de peças.")
        .Chk("RESPEITA_LIMITE_FUNCIONARIO", "Verifica limite de crédito do usuário para aprovação de crédito.")
        .Chk("IMPORTAR_DESPESAS_SAIDAS", "Permite somente a importação de XML de Saídas na nota fiscal de despesa.")
        .Chk("USAR_PER_ACRESCIMO_PARTILHA",
             "Usar % de acréscimo no cálculo da partilha do ICMS nas vendas interestaduais.")
        .Opc("TIPO_LANCAMENTO_PREVISAO", "Tipo Lançamento Previsão", {"1=Conta Contábil", "2=Linha do Demonstrativo"})
        .Chk("IMPEDENFSE_NOME_REVENDA", "Bloquear emissão de nota de serviço para a própria revenda.");

    // The scale row for password strength ends the page still inside its group; the next Pagina
    // call clears it.
    t.Pagina("P&arâmetros>Troca de Senha / Banco de Dados")
        .Txt("QTDE_DIAS_TROCA_SENHA", "Quantidade de dias para troca da senha", 4)
        .Txt("QTDE_DIAS_AVISA_TROCA", "Quantidade de dias para avisar usuário antes da troca", 4)
        .Chk("TROCA_SENHA_PERIODICA", "A Revenda utiliza troca periódica da senha dos usuários")
        .Grupo("Banco de Dados / Tamanho de Tablespaces")
        .Txt("TAMANHO_MAXIMO_BD", "Tamanho máximo do Banco de Dados em MBytes", 4)
        .Num("PCT_LIVRE_BD", "% de espaço livre para emitir aviso", 4)
        .Grupo("Nível mínimo de Segurança da Senha")
        .Outro("CRITERIO_SEGURANCA_SENHA", "", T::Escala);

    // This page mixes chained rows with the Obs helper, so the chain stops before each Obs call
    // and restarts with t. The rows keep the order of the calls.
    t.Pagina("P&arâmetros>PIS/COFINS/CSLL/ ISSQN Retido / INSS")
        .Num("PCT_PIS", "P I S  [%]", 5)
        .Num("PCT_COFINS", "C O F I N S  [%]", 5)
        .Num("PCT_PIS_ST", "P I S  SUB. TRIB.(%)", 5)
        .Num("PCT_CSLL", "C S L L (%)", 5)
        .Chk("IPI_BASE_PIS", "Adicionar IPI na base do PIS / COFINS na aquisição de peças/pneus nacionais.")
        .Chk("IMP_BRUTO_SERV_NF", "Imprimir total de serviços bruto na NF")
        .Num("PCT_PIS_USADOS", "PIS Veículos  USADOS (%)", 5)
        .Num("PCT_COFINS_ST", "C O F I N S  SUB. TRIB.[%]", 5)
        .Num("PCT_COFINS_USADOS", "COFINS Veículos  USADOS [%]", 5)
        .Chk("CALCULAR_RETENCAO_ISSQN", "Calcular a Retenção do ISSQN nesta Revenda")
        .Num("ALIQUOTA_ISSQN_LEASING", "ISSQN Retido Leasing (%)", 5)
        .Num("PCT_COFINS_MAQ_USADA", "COFINS Máquinas USADAS [%]", 5)
        .Num("PCT_PIS_MAQ_USADA", "PIS Máquinas  USADAS (%)", 5)
        .Num("ISSQN_MINIMO_RETENCAO", "Vlr.mínimo ISSQN p/ calcular ISSQN Retido na nota fiscal.", 9)
        .Chk("IMP_VLRBRUTO_NF_ISSRET", "NF sem subtrair ISS Retido do total.(Vlr Bruto).");
    Obs("OBS_ISS_RETIDO", "Obs.Padrão p/ N.F. com ISSQN Retido");
    // A single chained row between two lookups keeps INSS's rate next to its two observations.
    t.Num("PCT_INSS", "INSS (%)", 5);
    Obs("OBS_INSS_RETIDO", "Obs.Padrão p/ N.F. com INSS Retido");
    t.Chk("VERIFICA_MUNICIPIO", "Verificar município do cliente p/ calcular ISSQN Retido")
        .Chk("IMP_VLRBRUTO_NF_INSSRET", "NF sem subtrair INSS Retido do total.(Vlr Bruto).");
    Obs("OBS_PCC", "Obs.Padrão p/ N.F. com PIS S.T./ COFINS S.T./ CSLL");
    t.Chk("CALCULA_ISSQN_COM_ISSQN_RETIDO", "Gravar ISSQN quando a nota de Despesa tiver ISSQN Retido")
        .Chk("GERA_ISS_NORMAL_COM_ISS_RET", "Gravar ISSQN quando a nota de Saída de Serviço da Oficina, Descrição "
                                            "Livre tiverem ISSQN Retido.")
        .Chk("EXIGE_REFER_CST_PIS_COFINS", "Exige mapeamento da referência do CST para PIS/COFINS para os "
                                           "atendimentos de balcão e oficina.")
        .Opc("TRIBUTA_PCC_VALOR_VENDA", "Forma de calcular a base do PIS ST, COFINS ST e CSLL no encerramento da O.S.:",
             {"D=Valor acumulado diário", "N=Valor por nota", "M=Valor acumulado mensal"})
        .Opc("PCC_EMNOME_CLIENTE", "Para calcular PIS ST / COFINS ST / CSLL, Considerar Cliente:",
             {"C=Para Emissão da nota", "F=Para Fatura da nota"});

    // The page is started alone so its two user lookups come first, before any chained row.
    t.Pagina("P&arâmetros>Impressão Frente Caixa>Dados");
    Usu("USUARIO_NOTIFICACAO_CGCCPF", "Usuário para notificação");
    Usu("USUARIO_NOTIFICACAO_CFOP", "Usuário para notificação");
    t.Chk("OBRIGATORIO_CGCCPF", "Verificar CNPJ / CPF antes de imprimir")
        .Chk("OBRIGATORIO_CFOP", "Verificar CFOP antes de imprimir")
        .Grupo("Código Fiscal Operação - CFOP - p/ imprimir nas N.F.´s  Referentes a Cupom Fiscal");
    // Both CFOP lookups fall inside the group that the chain above opened.
    Cfop("CODFISCAL_OPERACAODE_NFCUPOM", "Notas Fiscais Dentro do Estado");
    Cfop("CODFISCAL_OPERACAOFE_NFCUPOM", "Notas Fiscais Fora do Estado");
    // Clears that group for the rest of the page.
    t.Grupo({})
        .Chk("CONTROLA_ECF_SC", "Usa controles na impressão do Cupom Fiscal para atender a Legislação de SC")
        .Chk("IMPRIME_NSU", "Imprime Número NSU nas Notas Fiscais")
        .Opc("SEPARAR_NOTAS_PECAS_ST", "Separar Notas Fiscais de Pecas Subst. Tribut.",
             {"B=Balcão", "O=Oficina", "A=Ambos", "N=Não Separar"})
        .Chk("IMP_MARCA_AGUA_NOTAS",
             "Imprimir na reimpressão das notas fiscais a Marca D'água de Reimpressão.")
        .Chk("TROCAR_REVENDA_FRENTE_CAIXA", "Habilitar a trocar de ambiente (Revenda) através do menu “Arquivo” do "
                                            "Frente de Caixa.")
        .Chk("CEST_NCM_DESC_CUPOM",
             "Imprimir no cupom fiscal, junto da descrição do item, os códigos do CEST e NCM.");

    // Observation lookups and chained rows alternate here, as on the tax page, and the order of
    // the calls is the order of the rows.
    t.Pagina("P&arâmetros>Impressão Frente Caixa>Outras informações");
    Obs("OBS_FRETE", "Observação no corpo da nota");
    t.Chk("FRETE_RATEADO_NOTA", "Rateia valor de frete nos itens");
    Obs("OBS_ICMS_COMO_DESC", "Observação da N.F. quando cliente possui ICMS como Desconto");
    t.Opc("ORDENA_NOTA", "Imprimir  NFiscais de Peças/Oficina ordenadas por:",
          {"I=Código Fabricante do Item", "D=Descrição do Item", "N=Ordem do Item"})
        .Chk("IMP_TOTAL_CST_ALIQICMS_NF",
             "Imprimir totalização por Código da Situação Tributária e Alíquota de ICMS nas Notas.")
        .Chk("IMP_TITULOS_VLR_PROPORC",
             "Imprimir o valor dos títulos gerados no valor proporcional ao total da N.F., nos encerramentos de "
             "O.S., com peças e serviços, e na geração de notas com a separação das peças tributadas de "
             "substituição tributária.")
        .Chk("GERA_NRO_CUPOM_RAPIDO",
             "Gerar o número do cupom de modo a não bloquear a emissão do cupom de outra impressora fiscal - opção "
             "recomendada para Revendas com mais de uma impressora fiscal.");
    Obs("OBS_DADOS_ADICIONAIS", "Observação nos Dados Adicionais");
    t.Chk("NF_SEM_IMPRIMIR_VAL_IPI",
          "Imprimir as notas fiscais de Recompra, sem destacar o valor do IPI, só a Alíquota do IPI.")
        .Chk("GERA_NFSE_APOS_CUPOM",
             "Gerar NF / NFS-e dos serviços do cupom após a emissão do Cupom Fiscal com serviços.")
        .Chk("FCI_USA_PEPS", "Na NF-e considerar o código do CFI das peças, usando a ordem do Modelo PEPS - "
                             "Primeiro que Entra, Primeiro que sai.");

    // One-line page: a user text and a masked password row.
    t.Pagina("P&arâmetros>SMS").Txt("USUARIO_SMS", "Usuário").Outro("SENHA_SMS", "Senha", T::Senha);

    // Version codes are whatever precedes the first '=', so "4.1=4.1 - E.R. 02.03" gives code
    // "4.1" and text "4.1 - E.R. 02.03".
    t.Pagina("P&arâmetros>PAF-ECF")
        .Chk("USA_PAF_ECF", "Utiliza PAF-ECF")
        .Opc("VERSAO_PAF_ECF", "Versão do PAF-ECF que está Homologado no seu Estado:",
             {"3.2=3.2", "4.0=4.0", "4.1=4.1 - E.R. 02.03", "5.0=5.0"})
        .Txt("WS_PAF_ECF_ENVIAR", "WebService para Enviar ao SEFAZ os arquivos da Redução Z e do estoque do PAF-ECF")
        .Txt("WS_PAF_ECF_CONSULTAR",
             "WebService para Consultar no SEFAZ os arquivos da Redução Z e do estoque do PAF-ECF")
        .Txt("WS_PAF_ECF_VALIDAR", "WebService para Validar no SEFAZ os arquivos da Redução Z e do estoque do PAF-ECF");

    // The option texts, with their closing ';', are kept as written. Only the single letter before
    // the first '=' becomes the code, giving D, F, U, M and B.
    t.Pagina("P&arâmetros>NT 2015/003")
        .Num("PCT_PARTILHA_ICMS_INTER", "Percentual provisório de partilha do ICMS Interestadual (% )", 5)
        .Opc("FORMA_CALC_IMPOSTOS_NT2015_03", "Forma de calcular os impostos da NT 2015/003 - Cálculo do:",
             {"D=ICMS por dentro (soma o valor do ICMS na sua Base de cálculo) - com 2 bases, 1 base por alíquota;",
              "F=ICMS por fora (a sua Base de cálculo do ICMS é o valor da própria mercadoria);",
              "U=ICMS por dentro (soma o valor do ICMS na sua Base de cálculo) - com base única;",
              "M=Calcular a base da DIFAL, considerando a alíquota do FEM (Fundo de Erradicação da Miséria);",
              "B=Calcular a base da DIFAL, acrescentando ao valor do produto o valor do ICMS;"});

    // --- dealer: electronic invoice and other pages ---
    t.Pagina("NF-e").Chk("USA_NFE", "Utiliza emissão de Nota Fiscal Eletrônica?");
    // The chain ends with Grupo({}), so the user lookup that follows lies outside the
    // vehicle-detail group.
    t.Pagina("NF-e>Parâmetros")
        .Chk("CONF_OPERACAO_AUTO", "Envia evento de \"Ciência da Operação\" automático")
        .Opc("NFE_AMBIENTE", "Ambiente", {"1=Produção", "2=Homologação"})
        .Txt("COD_SERVICO_ISSQN", "Cód. do Serviço da N.F. Eletrônica", 5)
        .Txt("COD_CNAE_FISCAL", "Código CNAE Fiscal", 15)
        .Txt("TEMPO_MAXIMO_CANC_NOTA", "Tempo Máximo p/ Canc. Notas", 6)
        .Txt("DIAS_UTILIZAR_NFRETROATIVA", "Dias p/ Notas Retroativas", 3)
        .Grupo("Gerar detalhamento de veículos")
        .Chk("DET_VEICULOS_USADO", "Usados")
        .Chk("GERA_DET_VEICULO", "Novos")
        .Grupo({});
    Usu("USUARIO_NOTIFICACAO_NFE", "Usuário para notificação de erro de envio de Contingência FS");
    t.Chk("NAO_IMP_DADOS_VEIC_OS", "Não imprimir informações do veículo na DANFE de NF´s de encerramento de O.S.´s")
        .Chk("ENV_HORA_SAIDA", "Envia hora de saída da mercadoria")
        .Chk("IMP_DATAHORA_SAIDA", "Imprime data de entrada/saída no DANFE")
        .Chk("ENVIA_NFE_TRANSPORTADORA", "Envia e-mail com a NF-e para a transportadora após autorização de uso")
        .Opc("NFE_IMPRIME_CRT", "Impressão do CRT no DANFE", {"N=Não Imprime", "C=Coluna CST", "O=Observação"})
        .Opc("NFE_VERIFICA_EMAIL", "Emissão de NF-e para cliente sem e-mail",
             {"N=Não emitir nota fiscal", "P=Perguntar antes", "E=Emitir nota"})
        .Chk("DOWNLOAD_NFE", "Download de NF-e destinadas automático:")
        .Grupo("Download de NF-e destinadas")
        .Chk("DOWNLOAD_RAIZ_CNPJ", "Download de NF-e de fornecedores com mesma raiz de CNPJ")
        .Grupo({})
        .Chk("IMPRIMIR_ROMANEIO_DANFE", "Imprimir o número de romaneio nos dados adicionais do DANFE.")
        .Chk("EMITE_NFE_DEPOIS_TEF", "Emitir a NF-e depois da transação com o TEF");

    // NFE_AMBIENTE was also added on the page before. Each call adds its own row, so Campos can
    // hold more than one row for a column, on different pages. The same holds for NFE_ENVIA_EMAIL,
    // NFE_EMAIL_COPIA, PASTA_NFE_EMITIDA and NFE_CERTIFICADO.
    t.Pagina("NF-e>Sivorn Tarnek NFe")
        .Opc("NFE_AMBIENTE", "Ambiente", {"1=Produção", "2=Homologação"})
        .Chk("NFE_ENVIA_EMAIL", "Envia E-Mail automático na emissão da NF-e")
        .Txt("NFE_EMAIL_COPIA", "E-mail cópia", 50)
        .Txt("PASTA_NFE_EMITIDA", "Pasta p/ armazenamento de notas emitidas");

    // The page's first call sets a group and no call clears it, so every row of this page, down to
    // NFE_ENVIA_EMAIL, is in that group.
    t.Pagina("NF-e>e-Mail")
        .Grupo("Configuração de E-mail:")
        .Txt("NFE_USUARIO_EMAIL", "Usuário", 40)
        .Txt("NFE_SERVIDOR_EMAIL", "Host (SMTP)", 50)
        .Txt("NFE_PORTA_EMAIL", "Porta", 5)
        .Txt("NFE_EMAIL_ENVIO", "E-mail remetente", 50)
        .Txt("NFE_ASSUNTO_EMAIL", "Assunto", 50)
        .Outro("NFE_MENSAGEM_EMAIL", "Mensagem", T::Memo)
        .Chk("NFE_ENVIA_PDF", "Enviar PDF do DANFE")
        .Txt("NFE_EMAIL_COPIA", "E-mail cópia", 50)
        .Chk("NFE_UTILIZA_SSL_EMAIL", "Servidor utiliza comunicação SSL")
        .Chk("NFE_UTILIZA_OFFICE_365", "Servidor utiliza Office 365")
        .Outro("NFE_SENHA_EMAIL", "Senha", T::Senha)
        .Chk("NFE_ENVIA_EMAIL", "Envia E-Mail da NF-e");

    // LOGOMARCA's image row has an empty label and sits alone in its group, which Grupo({}) then
    // closes.
    t.Pagina("NF-e>Outras Informações NF-e")
        .Chk("IMP_DADOS_DI_NF_SAIDA", "Imprimir no Danfe e gravar no arquivo xml das notas fiscais de saída de "
                                      "veículos importados, os dados da importação – DI.")
        .Txt("PASTA_NFE_EMITIDA", "Diretório p/ armazenamento de notas emitidas")
        .Grupo("Logotipo Revenda")
        .Outro("LOGOMARCA", "", T::Imagem)
        .Grupo({})
        .Txt("NFE_TRANSP_BRANCO", "Texto em caso de \"Branco\" no campo Transportador do DANFE", 30)
        .Txt("PATH_SCHEMA_NFE", "Path Schema Nfe")
        .Outro("UF_NAO_ACEITAM_ISENTO_NFST",
               "Informar as UFs que não aceitam a I.E. = ISENTO na geração do XML da NF-e:", T::Botao);

    // The Ws lookup after this chain lands on the same page, with no group.
    t.Pagina("NF-e>Configuração de Acesso")
        .Outro("PATH_CERTIFICADO", "Caminho do Certificado Digital", T::Botao)
        .Opc("TIPO_UTILIZACAO_NFE", "Tipo de Utilização", {"DL=Distribuído", "WS=Centralizado"})
        .Txt("WS_INTEGRACAO_NFE", "Url WebService Tarnek Nfe")
        .Outro("NFE_CERTIFICADO", "Serial do Certificado Digital", T::Botao)
        .Outro("PASSWORD_CERTIFICADO", "Senha do Certificado Digital", T::Senha);
    Ws("NFE_UF_NORMAL", "WebService SEFAZ de Origem");

    // Groups change mid-page. The SVC group opened at the end of this chain also takes the Ws
    // lookup and the SVC type option that follow, until TXT replaces it.
    t.Pagina("NF-e>Contingência")
        .Opc("NFE_TIPO_CONTINGENCIA", "Tipo de Contingência", {"D=DPEC", "S=SVC", "T=Manual"})
        .Grupo("DPEC")
        .Chk("ATIVA_DPEC_AUTOMATICO", "Ativa DPEC automático em caso de erro na SEFAZ de origem")
        .Txt("WS_RECEPCAO_DPEC_PRO", "Url de Produção")
        .Txt("WS_RECEPCAO_DPEC_HOM", "Url de Homologação")
        .Grupo("SVC");
    Ws("NFE_UF_CONTINGENCIA", "WebService de Contingência SVC");
    t.Opc("NFE_TIPO_SVC", "Tipo", {"6=Contingência SVC-AN", "7=Contingência SVC-RS"})
        .Grupo("TXT")
        .Txt("DIR_ARQUIVOS_TXT", "Diretório de Envio do Arquivo Manual");

    // A page holding only its switch row, like "NF-e" above; its settings follow on pages of their
    // own.
    t.Pagina("NFS-e").Chk("USA_NFE_SERVICOS", "Utiliza emissão de Nota Fiscal de Serviço Eletrônica?");
    // The three web-service addresses take size 200, while the municipality code takes 4.
    t.Pagina("NFS-e>Principal")
        .Txt("NFE_SERVICO_URL_ENTRADA", "Web Service Entrada (Envio)", 200)
        .Txt("NFE_SERVICO_URL_SAIDA", "Web Service Saída (Consulta)", 200)
        .Txt("NFE_SERVICO_COD_MUNICIPIO", "Cód. do Município", 4)
        .Txt("NFE_SERVICO_URL_CANCEL", "Web Service de Cancelamento", 200)
        .Chk("IMPRIMIR_DEDUCOES_NFSE", "Imprimir os valores do IR, PIS ST, COFINS ST e CSLL no campo Deduções da "
                                       "Nota Fiscal Eletrônica de Serviços.")
        .Chk("IMPRIMIR_INFCOMPLEM_OUTRASINF", "Imprimir informações complementares da NFSe no espaço dos Dados "
                                              "Complementares / Outras Informações")
        .Chk("IMP_OBSERVACAO_REVENDA_NFSE", "Imprimir no RPS os campos Observação, Data de Recebimento, Condições "
                                            "de pagamento e Identificação e Assinatura do Recebedor?")
        .Outro("OBSERVACAO_REVENDA_NFSE", "Observação", T::Memo)
        .Txt("QUEBRA_LINHA", "Quebra de Linha para a Prefeitura", 5)
        .Chk("SO_CANCELAR_RPS_VALIDADA", "Não cancelar NFe com RPS vinculado ou RPS sem NFSe")
        .Opc("NFSE_TIPO_ENVIO", "Tipo de Envio", {"A=Automático", "M=Manual"})
        .Chk("NFSE_ENVIA_COD_DESC_VL_XML", "Enviar no XML da NFS-e os campos: Código, Descrição e Valor na "
                                           "Discriminação dos Serviços.")
        .Chk("NFSE_XML_HYUNDAI", "Salvar XML de NFSe no padrão Hyundai(Fabrica).")
        .Chk("NFSE_VENC_FATURA", "Imprimir Vencimento das faturas(RPS/NFSE).");

    t.Pagina("NFS-e>Outras Informações NFS-e")
        .Txt("USUARIO_NFSE", "Usuário", 40)
        .Outro("SENHA_NFSE", "Senha", T::Senha);

    // Button rows here pass size 20. NFS_REVENDA_MATRIZ is the only key-kind row in the table.
    t.Pagina("NFS-e>Prefeitura")
        .Outro("LOGO_PREFEITURA", "Brasão da Prefeitura:", T::Imagem)
        .Outro("NFSE_MODELO_LAYOUT", "Modelo do Layout:", T::Botao, 20)
        .Outro("NFSE_EMPRESA_SERVICO", "Prestadora do Serviço:", T::Botao, 20)
        .Txt("NFS_AEDF", "Chave de Acesso: (Para as prestadoras GOVERNA, TARNEK e prefeitura de Florianópolis)", 50)
        .Outro("NFS_REVENDA_MATRIZ", "Revenda Matriz:", T::Chave)
        .Chk("ENVIA_QTD_IGUAL_1_DSF",
             "Enviar quantidade do serviço igual a 1 e o valor unitário igual ao total do serviço?")
        .Outro("NFE_CERTIFICADO", "Serial do Certificado Digital", T::Botao)
        .Chk("NFSE_CONTROLA_SEQ_LOTE", "Controla Sequência de Número de Lote")
        .Chk("REALIZA_ASSINATURA", "Realizar assinatura do xml ?")
        .Txt("TEMPO_CONSULTA_ENVIO", "Informe o tempo entre consulta e envio")
        .Chk("PROC_SUBSTITUICAO_NFSE", "Usa processo de substituição de NFSe");

    // Like the NF-e e-mail page with NFS_ columns, but without the PDF choice, without a group,
    // and with a copy size of 200 instead of 50.
    t.Pagina("NFS-e>E-Mail")
        .Txt("NFS_USUARIO_EMAIL", "Usuário", 40)
        .Txt("NFS_SERVIDOR_EMAIL", "Host (SMTP)", 50)
        .Txt("NFS_PORTA_EMAIL", "Porta", 5)
        .Txt("NFS_EMAIL_ENVIO", "E-mail remetente", 50)
        .Txt("NFS_ASSUNTO_EMAIL", "Assunto", 50)
        .Outro("NFS_MENSAGEM_EMAIL", "Mensagem", T::Memo)
        .Txt("NFS_EMAIL_COPIA", "E-mail cópia", 200)
        .Chk("NFS_UTILIZA_SSL_EMAIL", "Servidor utiliza comunicação SSL")
        .Chk("NFS_UTILIZA_OFFICE_365", "Servidor utiliza Office 365")
        .Outro("NFS_SENHA_EMAIL", "Senha", T::Senha)
        .Chk("NFS_ENVIA_EMAIL", "Envia E-Mail da NFS");

    // Three button rows with no size, one per text field of the RPS.
    t.Pagina("NFS-e>Observações Padrões")
        .Outro("NFSE_OBS_DISC", "Imprimir no campo Discriminação Serviços do RPS", T::Botao)
        .Outro("NFSE_OBS_DADOS_COMPL", "Imprimir no campo Dados complementares do RPS", T::Botao)
        .Outro("NFSE_OBS_OUTRASINF", "Imprmir no campo Outras Informações do RPS", T::Botao);

    t.Pagina("NFC-e")
        .Chk("USA_NFCE", "Utiliza emissão de Nota Fiscal ao Consumidor Eletrônica?")
        .Txt("NFCE_ENDERECO", "Url do Tarnek.Sivorn.Client", 250);

    // Form lookups and chained check rows alternate here. Rows keep call order, so the check
    // labels numbered 1, 3, 2, 4 stay in that order.
    t.Pagina("&Formulários");
    Form("MODELO_DUPLICATA", "Duplicata:");
    Form("MODELO_BLOQUETO", "Bloqueto:");
    t.Chk("IMPRIME_NFSERVICOS_OUTROFORM",
          "1 - Opção válida somente para a geração de NF-e:  Imprime as NF´s de Serviços no Formulário informado no "
          "campo - Nota Fiscal de Prestação de Serviços.")
        .Chk("IMPNF_PECSERV_FORM_SEPARADO",
             "3 - Opção válida somente para emissão de cupom fiscal: Na geração do Cupom Fiscal para O.S. com peças "
             "e serviços, imprime um cupom para as peças e uma nota fiscal para os serviços, utilizando o "
             "formulário informado no campo -  Nota Fiscal de Prestação de Serviços.")
        .Chk("PERGUNTA_SEPARA_PECSERV", "2 - Opção válida somente para a geração de NF-e no Frente de Caixa: Fazer "
                                        "a pergunta: Gerar notas Fiscais Separadas para Peças e Serviços?")
        .Chk("EMITIR_NFE_CONJUGADA",
             "4 - Emitir NF-e conjugada, quando o contato tiver peças e serviços, ou emitir a NF de serviços quando o "
             "contato tiver só serviços - no Formulário informado no campo - Nota Fiscal de Prestação de Serviços.");
    Form("MODELO_FATURA", "Fatura:");
    Form("MODELO_FICHA_INDIVIDUAL", "Ficha individual de Controle de Veículos Novos/Usados");
    // Every invoice-form lookup from here to the next Grupo call is in this group.
    t.Grupo("Formulários de  Notas Fiscais");
    Form("MODELO_NFVEICULOS", "Veículos:");
    Form("MODELO_NFPECAS", "Peças:");
    Form("MODELO_NFOFICINA", "Oficina:");
    Form("MODELO_NFENTRADA", "Entrada:");
    Form("MODELO_NFENTRADA_VEICULO", "Entrada de Veículos:");
    Form("MODELO_NFPRESTSERV", "Prestação de Serviços:");
    Form("MODELO_NFRETROATIVA", "Retroativas:");
    Form("MODELO_NFCE", "NFC-e:");
    // Grupo({}) inside the chain leaves CODIGO_DUPLICATA_ESPECIAL, and the two Obs lookups after
    // it, outside any group.
    t.Grupo("Seleção de Revendas para Imprimir no Rodapé das O.S e Propostas")
        .Outro("EMPRESA_RODAPE_KOLVANE", "Revendas", T::Botao)
        .Grupo({})
        .Txt("CODIGO_DUPLICATA_ESPECIAL", "Formulário Duplicata de impressão em Laser", 3);
    // The note goes on CODIGO_DUPLICATA_ESPECIAL, the last row added, so it must stay directly
    // after that row.
    t.Linhas.last().Nota = QStringLiteral("1 - FORMULÁRIO PADRÃO LASER");
    Obs("OBS_VERTICAL_DUPL_LASER", "Observação Vertical da Duplicata Laser");
    Obs("OBS_HORIZONTAL_DUPL_LASER", "Observação Horizontal da Duplicata Laser");

    // Pagina clears the group and Grupo sets one in the same chain. Each later Grupo call replaces
    // it for the lookups below it.
    t.Pagina("&Códigos Padrão").Grupo("Código Fiscal Padrão");
    Cfop("CODFISCAL_OPERACAO", "Saídas");
    Cfop("CODFISCAL_OPERACAO_ENTRADAS", "Entradas");
    t.Grupo("Franquia");
    Cfop("CODFISCAL_OPERACAO_FRANQUIA_FE", "Fora do Estado");
    Cfop("CODFISCAL_OPERACAO_FRANQUIA", "Dentro do Estado");
    t.Grupo("Tributação Padrão");
    Trib("TRIBUTA_FRETE", "Frete");
    Trib("TRIBUTA_SEGURO", "Seguro");
    Trib("TRIBUTA_ENCARGOS", "Encargos Financeiros");
    Trib("TRIBUTA_FRANQUIA", "Franquia");
    Trib("COD_TRIBUT_BCRED", "Base de Cálculo Reduzida");
    t.Grupo("Observação Padrão");
    Obs("OBS_PADRAO_BCRED", "N.F. c/Base de Cálculo Reduzida");
    Obs("OBS_SUFRAMA", "N.F. clientes c/ Inscr. SUFRAMA");
    Obs("OBS_RECIBOS", "Impressão de  Recibos");
    Obs("OBS_SIMPLES_NACIONAL", "Crédito ICMS das Revendas com Simples Nacional");
    Obs("OBS_RETENCAO_PIS_COFINS", "Retenção de PIS / COFINS");

    // "-=-" and "_=_" split at their first '=', so each gives the same character as code and as
    // text.
    t.Pagina("A&rquivos")
        .Txt("DIR_ARQUIVOS", "Diretório Arquivos")
        .Grupo("Diretório Arquivos de Exportação para Excel")
        .Txt("DIR_ARQUIVOS_EXPORTACAO", "")
        .Grupo("Imagens")
        .Txt("DIR_IMAGEM_CLIENTE", "Diretório Imagens Clientes")
        .Txt("DIR_IMAGEM_NOTA_FISCAL", "Diretório Imagens Notas Fiscais")
        .Opc("SEPARADOR_IMAGEM", "Separador", {"-=-", "_=_"})
        .Grupo("Terminação")
        .Txt("TERMINACAO_IMAGEM", "", 50)
        .Grupo({})
        .Txt("DIR_ARQUIVOS_XML", "Diretório Arquivos XML");

    // The time group opened mid-chain is closed at its end, so the user lookup and the rows after
    // it have no group.
    t.Pagina("A&genda de Processos")
        .Txt("USUARIO_EMAIL", "Usuário", 40)
        .Txt("HOST_EMAIL", "Host (SMTP)", 50)
        .Txt("EMAIL_AGENDA", "E-mail remetente", 50)
        .Txt("PORT_EMAIL", "Porta", 6)
        .Outro("SENHA_EMAIL", "Senha", T::Senha, 20)
        .Grupo("Bloqueio para geração on-line")
        .Outro("HORARIO_BLOQUEIO_INI", "Horário Inicial", T::Hora)
        .Outro("HORARIO_BLOQUEIO_FIM", "até", T::Hora)
        .Txt("QTDE_DIAS_PERMITIDOS", "Quantidade dias sem bloqueio", 3)
        .Grupo({});
    // The only user lookup given a size (5).
    Usu("USUARIO_RETORNO", "Notificar usuário caso ocorra erro", 5);
    t.Opc("EXTENSAO_RELATORIO", "Extensão do Relatório Gerado pela Agenda de Processos",
          {"0=Padrão Fortes Report", "1=Arquivo PDF"})
        .Chk("UTILIZA_SSL_EMAIL", "Servidor utiliza comunicação SSL")
        .Chk("UTILIZA_OFFICE_365", "Servidor utiliza Office 365")
        .Txt("READTIMEOUT", "Limite de Tempo", 4);

    // The passwords on this page carry size 100, while the login and identifier fields carry 40.
    t.Pagina("iCarros")
        .Txt("LOGIN_ICARROS", "Login", 40)
        .Outro("SENHA_LOJA_ICARROS", "Senha da Loja", T::Senha, 100)
        .Txt("ID_NO_ICARROS", "Identificador no iCarros", 40)
        .Txt("LOGIN_ICARROS_FINANCEIRA", "Login Financeira", 40)
        .Outro("SENHA_LOJA_ICARROS_FINANCEIRA", "Senha da Loja Financeira", T::Senha, 100);

    // The Checkauto password is a secret like the others: typed in a masked box and stored enciphered.
    t.Pagina("Checkauto")
        .Outro("SENHA_ACESSO_CHECKAUTO", "Senha Checkauto", T::Senha, 50)
        .Txt("CHAVE_ACESSO_CHECKAUTO", "Chave de Acesso", 36)
        .Chk("EXIGE_NF_BOLETO_CHECKAUTO", "Receber e-mail com Nota Fiscal das compras realizadas na checkauto")
        .Chk("RECEBE_EMAIL_CHECKAUTO", "Receber e-mails da Checkauto");
    // The list is handed back by value; Campos keeps the one copy the program uses.
    return t.Linhas;
}

}  // namespace

// Built on the first call and kept until the program ends. C++ runs the initialisation of a
// function-local static once, even when threads reach it together, and the returned reference
// stays valid for that whole time.
const QList<TCampo>& Campos() {
    static const QList<TCampo> campos = Monta();
    return campos;
}

// The pages Monta builds with the company source, in the order it builds them.
const QStringList& PaginasEmpresa() {
    static const QStringList paginas{QStringLiteral("Empresas"), QStringLiteral("Mobile"),
                                     QStringLiteral("Controle Versão/Certificado")};
    return paginas;
}

// Every dealer page Monta names is here, spelt alike with '&' included, in the order Monta builds
// them. The list also holds parents such as "P&arâmetros" and "P&arâmetros>Impressão Frente Caixa"
// that get no rows of their own, each placed just before the pages whose names start with it and a
// '>'.
const QStringList& PaginasRevenda() {
    static const QStringList paginas{
        QStringLiteral("&Propriedades"),
        QStringLiteral("&Endereço"),
        QStringLiteral("P&arâmetros"),
        QStringLiteral("P&arâmetros>Geral"),
        QStringLiteral("P&arâmetros>Outros Parâmetros"),
        QStringLiteral("P&arâmetros>Troca de Senha / Banco de Dados"),
        QStringLiteral("P&arâmetros>PIS/COFINS/CSLL/ ISSQN Retido / INSS"),
        QStringLiteral("P&arâmetros>Impressão Frente Caixa"),
        QStringLiteral("P&arâmetros>Impressão Frente Caixa>Dados"),
        QStringLiteral("P&arâmetros>Impressão Frente Caixa>Outras informações"),
        QStringLiteral("P&arâmetros>SMS"),
        QStringLiteral("P&arâmetros>PAF-ECF"),
        QStringLiteral("P&arâmetros>NT 2015/003"),
        QStringLiteral("NF-e"),
        QStringLiteral("NF-e>Parâmetros"),
        QStringLiteral("NF-e>Sivorn Tarnek NFe"),
        QStringLiteral("NF-e>e-Mail"),
        QStringLiteral("NF-e>Outras Informações NF-e"),
        QStringLiteral("NF-e>Configuração de Acesso"),
        QStringLiteral("NF-e>Contingência"),
        QStringLiteral("NFS-e"),
        QStringLiteral("NFS-e>Principal"),
        QStringLiteral("NFS-e>Outras Informações NFS-e"),
        QStringLiteral("NFS-e>Prefeitura"),
        QStringLiteral("NFS-e>E-Mail"),
        QStringLiteral("NFS-e>Observações Padrões"),
        QStringLiteral("NFS-e>Motivo Cancelamento"),
        QStringLiteral("NFC-e"),
        QStringLiteral("&Formulários"),
        QStringLiteral("&Códigos Padrão"),
        QStringLiteral("A&rquivos"),
        QStringLiteral("A&genda de Processos"),
        QStringLiteral("iCarros"),
        QStringLiteral("Checkauto"),
    };
    return paginas;
}

}  // namespace empresa_revenda

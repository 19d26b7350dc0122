-- Billing master data: customers, payment conditions, fiscal references, sellers, commissions.
-- Text widths not given elsewhere follow the schema conventions (codes 10-20, names 60, e-mail 100,
-- folders and addresses 255, remarks 1000); yes/no columns are VARCHAR(1). Passwords and keys are stored
-- enciphered ("v1:" + base64), so their columns are sized for the ciphertext.

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE FAT_ALCADAS (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    ALCADA_1                        NUMERIC(15,2),
    ALCADA_2                        NUMERIC(15,2),
    ALCADA_3                        NUMERIC(15,2),
    CONSTRAINT PK_FAT_ALCADAS PRIMARY KEY (EMPRESA, REVENDA)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE FAT_CAMPOS_NF (
    DES_CAMPO                       VARCHAR(60) NOT NULL,
    CONSTRAINT PK_FAT_CAMPOS_NF PRIMARY KEY (DES_CAMPO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE FAT_CAMPOS_OBRIGATORIOS (
    TABELA                          VARCHAR(60) NOT NULL,
    NOME_CAMPO                      VARCHAR(60) NOT NULL,
    DESCRICAO_CAMPO                 VARCHAR(60),
    OBRIGATORIO                     VARCHAR(1),
    CONSTRAINT PK_FAT_CAMPOS_OBRIGATORIOS PRIMARY KEY (TABELA, NOME_CAMPO)
);

CREATE TABLE FAT_CATEGORIA_CLIENTE (
    CATEGORIA                       INTEGER NOT NULL,
    CONHECIMENTO_FRETE              VARCHAR(1),
    CONSUMIDOR_FINAL                VARCHAR(1),
    DES_CATEGORIA_CLIENTE           VARCHAR(60),
    INDICA_CONTRATO                 VARCHAR(1),
    INDICA_SEGURADORA               VARCHAR(1),
    ISS_RETIDO                      VARCHAR(1),
    LINHA_RMP                       VARCHAR(20),
    LINHA_RMP_VW                    VARCHAR(20),
    OBJETIVO_VENDAS                 VARCHAR(20),
    PERDESCONTO                     NUMERIC(9,4),
    VENDAS_REALIZADAS               VARCHAR(20),
    CONSTRAINT PK_FAT_CATEGORIA_CLIENTE PRIMARY KEY (CATEGORIA)
);

CREATE TABLE FAT_CEP (
    CEP                             INTEGER NOT NULL,
    CIDADE                          VARCHAR(60),
    COD_MUNICIPIO                   INTEGER,
    DTA_ULT_ALTERACAO               TIMESTAMP,
    CONSTRAINT PK_FAT_CEP PRIMARY KEY (CEP)
);

CREATE TABLE FAT_CFOP_UF (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CODFISCAL_OPERACAO              INTEGER NOT NULL,
    UF                              VARCHAR(2) NOT NULL,
    ALIQ_ICMS_UF_DESTINO            NUMERIC(9,4),
    ALIQ_ICMS_UF_ENVOLVI            NUMERIC(9,4),
    CFOP                            INTEGER,
    PER_ACRESCIMO_PARTILHA          NUMERIC(9,4),
    CONSTRAINT PK_FAT_CFOP_UF PRIMARY KEY (EMPRESA, REVENDA, CODFISCAL_OPERACAO, UF)
);

CREATE TABLE FAT_CLIENTE (
    CLIENTE                         INTEGER NOT NULL,
    ACEITA_SMS                      VARCHAR(1),
    BAIRRO_COBRANCA                 VARCHAR(60),
    BAIRRO_ENTREGA                  VARCHAR(60),
    BLOQUEIO_CREDITO                VARCHAR(1),
    BOLSAO                          VARCHAR(1),
    CATEGORIA                       INTEGER,
    CELULAR                         INTEGER,
    CEP                             VARCHAR(10),
    CEP_COBRANCA                    INTEGER,
    CEP_ENTREGA                     INTEGER,
    CIDADE                          VARCHAR(60),
    COBRA_TAXA                      VARCHAR(1),
    COD_CLIENTE_SAP                 VARCHAR(20),
    COMO_ABATER_TITULOS_DEVOLUCAO   VARCHAR(10),
    COMPLEMENTO_COBRANCA            VARCHAR(60),
    COMPLEMENTO_ENTREGA             VARCHAR(60),
    CONCEITO                        VARCHAR(20),
    CONSIDERA_NFE_B2B               VARCHAR(1),
    DDD_CELULAR                     INTEGER,
    DDD_TELEFONE                    INTEGER,
    DTA_INCLUSAO_ESPECIAL           TIMESTAMP,
    DTA_MAIOR_FATURA                TIMESTAMP,
    DTA_PRIMEIRA_FATURA             TIMESTAMP,
    DTA_ULTIMA_FATURA               TIMESTAMP,
    DTA_ULTIMO_MOVIMENTO            TIMESTAMP,
    EMPRESA_ORIGEM                  INTEGER,
    ENDERECO_MALA                   INTEGER,
    E_MAIL_CASA                     VARCHAR(100),
    E_MAIL_TRABALHO                 VARCHAR(100),
    FISJUR                          VARCHAR(1),
    GRUPO_CLIENTE                   INTEGER,
    LIMITE_CREDITO                  NUMERIC(15,2),
    LOGRADOURO_COBRANCA             VARCHAR(60),
    LOGRADOURO_ENTREGA              VARCHAR(60),
    MUNICIPIO_COBRANCA              VARCHAR(60),
    MUNICIPIO_ENTREGA               VARCHAR(60),
    NOME                            VARCHAR(60),
    ORIGEM                          VARCHAR(10),
    PAIS_CELULAR                    INTEGER,
    PCT_DESCONTO                    NUMERIC(9,4),
    PCT_IR_ACESSORIO                NUMERIC(9,4),
    PCT_IR_COMBUSTIVEL              NUMERIC(9,4),
    PCT_IR_LUBRIFICANTES            NUMERIC(9,4),
    PCT_IR_OUTROS                   NUMERIC(9,4),
    PCT_IR_PECA                     NUMERIC(9,4),
    PCT_IR_SERVICO                  NUMERIC(9,4),
    PCT_IR_VEICULO                  NUMERIC(9,4),
    RETER_IR                        VARCHAR(1),
    REVENDA_ORIGEM                  INTEGER,
    SEGMENTO_PADRAO                 INTEGER,
    SEPARA_TITULO                   VARCHAR(1),
    SITUACAO_CREDITO                VARCHAR(10),
    TELEFONE                        INTEGER,
    TIPOCLI                         VARCHAR(1),
    TIPOVIA_COBRANCA                VARCHAR(8),
    TIPOVIA_ENTREGA                 VARCHAR(8),
    TIPO_COBRANCA                   VARCHAR(2),
    TIPO_DEPENDENTE                 VARCHAR(10),
    UF_COBRANCA                     VARCHAR(2),
    UF_ENTREGA                      VARCHAR(2),
    VAL_MAIOR_FATURA                NUMERIC(15,2),
    VAL_PRIMEIRA_FATURA             NUMERIC(15,2),
    VAL_ULTIMA_FATURA               NUMERIC(15,2),
    -- Value of the last sale, written by the customer statistics of the financial integration.
    VAL_ULTIMA_COMPRA               NUMERIC(15,2),
    CONSTRAINT PK_FAT_CLIENTE PRIMARY KEY (CLIENTE)
);

-- No key: rows are only appended and read in bulk.
CREATE TABLE FAT_CLIENTE_ANALISE_CREDITO (
    CLIENTE                         INTEGER,
    CPF                             BIGINT,
    DTA_ANALISE                     DATE,
    PRE_APROVADO                    VARCHAR(1),
    TRANSACION_ID                   VARCHAR(60),
    VALOR_APROVADO                  NUMERIC(15,2)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_CLIENTE_BANCO (
    CLIENTE                         INTEGER NOT NULL,
    CONTA_CORRENTE                  VARCHAR(20) NOT NULL,
    CONSTRAINT PK_FAT_CLIENTE_BANCO PRIMARY KEY (CLIENTE, CONTA_CORRENTE)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_CLIENTE_BENS (
    CLIENTE                         INTEGER NOT NULL,
    SEQUENCIA                       INTEGER NOT NULL,
    CONSTRAINT PK_FAT_CLIENTE_BENS PRIMARY KEY (CLIENTE, SEQUENCIA)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE FAT_CLIENTE_EMAIL (
    CLIENTE                         INTEGER NOT NULL,
    E_MAIL                          VARCHAR(100) NOT NULL,
    RECEBE_EMAIL_TITULOS_PAGAR      VARCHAR(1),
    RECEBE_EMAIL_TITULOS_RECEBER    VARCHAR(1),
    RECEBE_NFE_XML                  VARCHAR(1),
    CONSTRAINT PK_FAT_CLIENTE_EMAIL PRIMARY KEY (CLIENTE, E_MAIL)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_CLIENTE_HISTORICO (
    CLIENTE                         INTEGER NOT NULL,
    DTA_REGISTRO                    TIMESTAMP NOT NULL,
    TIPO                            VARCHAR(10) NOT NULL,
    CONSTRAINT PK_FAT_CLIENTE_HISTORICO PRIMARY KEY (CLIENTE, DTA_REGISTRO, TIPO)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_CLIENTE_REFERENCIA (
    CLIENTE                         INTEGER NOT NULL,
    SEQUENCIA                       INTEGER NOT NULL,
    CONSTRAINT PK_FAT_CLIENTE_REFERENCIA PRIMARY KEY (CLIENTE, SEQUENCIA)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE FAT_CLIENTE_SEGMENTO (
    CLIENTE                         INTEGER NOT NULL,
    SEGMENTO                        INTEGER NOT NULL,
    CONSTRAINT PK_FAT_CLIENTE_SEGMENTO PRIMARY KEY (CLIENTE, SEGMENTO)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_CLIENTE_SOCIO (
    CLIENTE                         INTEGER NOT NULL,
    CLIENTE_SOCIO                   INTEGER NOT NULL,
    CONSTRAINT PK_FAT_CLIENTE_SOCIO PRIMARY KEY (CLIENTE, CLIENTE_SOCIO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE FAT_CLIENTE_VENDEDOR (
    CLIENTE                         INTEGER NOT NULL,
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    VENDEDOR                        INTEGER NOT NULL,
    CONSTRAINT PK_FAT_CLIENTE_VENDEDOR PRIMARY KEY (CLIENTE, EMPRESA, REVENDA, VENDEDOR)
);

CREATE TABLE FAT_CODFISCAL_OPERACAO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CODFISCAL_OPERACAO              INTEGER NOT NULL,
    ALIQUOTA_ICMS                   NUMERIC(9,4),
    ANTECIPACAO                     VARCHAR(1),
    ARREDONDA_ICMS                  VARCHAR(1),
    CALCULAR_ICMS_ST_BRUTO          VARCHAR(1),
    CODIGO_ECF                      VARCHAR(10),
    DES_CODFISCAL_OPERACAO          VARCHAR(60),
    ENVIA_GARANTIA                  VARCHAR(1),
    ICMS_RETIDO                     NUMERIC(9,4),
    ICMS_RETIDO_SUBST               VARCHAR(1),
    IDENT_DESTINO                   VARCHAR(2),
    PAGA_COMISSAO                   VARCHAR(1),
    SOMA_ICMS_RETIDO                VARCHAR(1),
    SOMA_ICMS_RETIDO_NOTA           VARCHAR(1),
    SOMA_ICMS_RETIDO_NOTA_DE        VARCHAR(1),
    SOMA_ICMS_RETIDO_NOTA_PF        VARCHAR(1),
    CONSTRAINT PK_FAT_CODFISCAL_OPERACAO PRIMARY KEY (EMPRESA, REVENDA, CODFISCAL_OPERACAO)
);

CREATE TABLE FAT_CODIGO_CONTABIL (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CODIGO_CONTABIL                 INTEGER NOT NULL,
    CONTA_CREDITO                   VARCHAR(30),
    CONTA_DEBITO                    VARCHAR(30),
    TIPO_REFERENCIA                 VARCHAR(10),
    CONSTRAINT PK_FAT_CODIGO_CONTABIL PRIMARY KEY (EMPRESA, REVENDA, CODIGO_CONTABIL)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_COD_MUNICIPIO (
    COD_MUNICIPIO                   INTEGER NOT NULL,
    CEP                             INTEGER,
    CONSTRAINT PK_FAT_COD_MUNICIPIO PRIMARY KEY (COD_MUNICIPIO)
);

CREATE TABLE FAT_COMISSAO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    COD_COMISSAO                    INTEGER NOT NULL,
    CONSTRAINT PK_FAT_COMISSAO PRIMARY KEY (EMPRESA, REVENDA, COD_COMISSAO)
);

-- Key chosen as a unique index: some of its columns may be null.
CREATE TABLE FAT_COMISSAO_CHEFIA (
    EMPRESA                         INTEGER,
    REVENDA                         INTEGER,
    TIPO_FUNCIONARIO                VARCHAR(5),
    DEPARTAMENTO                    INTEGER,
    SECAO                           INTEGER,
    TIPO_ITEM                       VARCHAR(5),
    CATEGORIA_ITEM                  INTEGER,
    VEI_NOVO_USADO                  VARCHAR(1)
);
CREATE UNIQUE INDEX UK_FAT_COMISSAO_CHEFIA ON FAT_COMISSAO_CHEFIA (EMPRESA, REVENDA, TIPO_FUNCIONARIO, DEPARTAMENTO, SECAO, TIPO_ITEM, CATEGORIA_ITEM, VEI_NOVO_USADO);

-- Key chosen as a unique index: some of its columns may be null.
CREATE TABLE FAT_COMISSAO_MECANICO (
    EMPRESA                         INTEGER,
    REVENDA                         INTEGER,
    TIPO_OS                         VARCHAR(5),
    CATEGORIA_OS                    INTEGER,
    CATEGORIA_SERVICO               VARCHAR(10),
    MECANICO                        INTEGER,
    PADRAO                          VARCHAR(1)
);
CREATE UNIQUE INDEX UK_FAT_COMISSAO_MECANICO ON FAT_COMISSAO_MECANICO (EMPRESA, REVENDA, TIPO_OS, CATEGORIA_OS, CATEGORIA_SERVICO, MECANICO);

CREATE TABLE FAT_COMISSAO_VARIAVEL (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    COD_COMISSAO                    INTEGER NOT NULL,
    SEQUENCIA                       INTEGER NOT NULL,
    PER_COMISSAO                    NUMERIC(9,4),
    VAL_FINAL                       NUMERIC(15,2),
    VAL_INICIAL                     NUMERIC(15,2),
    CONSTRAINT PK_FAT_COMISSAO_VARIAVEL PRIMARY KEY (EMPRESA, REVENDA, COD_COMISSAO, SEQUENCIA)
);

-- Key chosen as a unique index: some of its columns may be null.
CREATE TABLE FAT_COMISSAO_VENDAS (
    EMPRESA                         INTEGER,
    REVENDA                         INTEGER,
    CODFISCAL_OPERACAO              INTEGER,
    GRUPO_DESCONTO                  VARCHAR(10),
    TIPO_TRANSACAO                  VARCHAR(5),
    CATEGORIA                       INTEGER,
    DEPARTAMENTO                    INTEGER,
    SECAO                           INTEGER,
    MODALIDADE                      VARCHAR(5),
    TIPO_ITEM                       VARCHAR(5),
    CATEGORIA_ITEM                  INTEGER,
    VEI_NOVO_USADO                  VARCHAR(1),
    VENDEDOR                        INTEGER,
    PADRAO                          VARCHAR(1)
);
CREATE UNIQUE INDEX UK_FAT_COMISSAO_VENDAS ON FAT_COMISSAO_VENDAS (EMPRESA, REVENDA, CODFISCAL_OPERACAO, GRUPO_DESCONTO, TIPO_TRANSACAO, CATEGORIA, DEPARTAMENTO, SECAO, MODALIDADE, TIPO_ITEM, CATEGORIA_ITEM, VEI_NOVO_USADO, VENDEDOR);

CREATE TABLE FAT_CONDICAO_DIAS (
    EMPRESA                         INTEGER NOT NULL,
    CONDICAO                        INTEGER NOT NULL,
    QUANTIDADE_DIAS                 INTEGER NOT NULL,
    PERAMORTIZA                     NUMERIC(9,4),
    CONSTRAINT PK_FAT_CONDICAO_DIAS PRIMARY KEY (EMPRESA, CONDICAO, QUANTIDADE_DIAS)
);

CREATE TABLE FAT_CONDICAO_PAGAMENTO (
    EMPRESA                         INTEGER NOT NULL,
    CONDICAO                        INTEGER NOT NULL,
    BLOQUEIA_CREDITO                VARCHAR(1),
    CONTRA_APRESENTACAO             VARCHAR(1),
    DES_CONDICAO                    VARCHAR(60),
    DEVOLUCAO_AUTOMATICA            VARCHAR(1),
    DIAS_MAXIMO                     INTEGER,
    DIAS_MINIMO                     INTEGER,
    DTA_BASE_PAGAMENTO              VARCHAR(1),
    NROPAGAMENTOS                   INTEGER,
    ORIGEM                          INTEGER,
    PERACRESCIMO                    NUMERIC(9,4),
    PERDESCONTO                     NUMERIC(9,4),
    QTDE_PARCELAS_CARTAO_MAX        INTEGER,
    QTDE_PARCELAS_CARTAO_MIN        INTEGER,
    RESTRICAO_NFE                   INTEGER,
    REVENDA_ORIGEM                  INTEGER,
    SOLICITA_APROVACAO              VARCHAR(1),
    TIPO_PAGTO                      VARCHAR(2),
    UTILIZA_TAXA_ACESSORIOS         VARCHAR(1),
    CONSTRAINT PK_FAT_CONDICAO_PAGAMENTO PRIMARY KEY (EMPRESA, CONDICAO)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_CONVENIO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONVENIO                        INTEGER NOT NULL,
    DESCRICAO                       VARCHAR(60),
    DTA_VALIDADE                    TIMESTAMP,
    TODOS_FORNECEDORES              VARCHAR(1),
    CONSTRAINT PK_FAT_CONVENIO PRIMARY KEY (EMPRESA, REVENDA, CONVENIO)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_CONVENIO_CONVENIADOS (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONVENIO                        INTEGER NOT NULL,
    CLIENTE                         INTEGER NOT NULL,
    CONSTRAINT PK_FAT_CONVENIO_CONVENIADOS PRIMARY KEY (EMPRESA, REVENDA, CONVENIO, CLIENTE)
);

-- Fiscal positions chosen as BIGINT: whole codes compared with an unquoted position by BETWEEN.
CREATE TABLE FAT_CST_IPI (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    TIPO_TRANSACAO                  VARCHAR(5) NOT NULL,
    CODFISCAL_OPERACAO              INTEGER NOT NULL,
    PESSOA_FISICA_JURIDICA          VARCHAR(1) NOT NULL,
    COM_SEM_BASE_IPI                VARCHAR(1) NOT NULL,
    COM_SEM_VALOR_IPI               VARCHAR(1) NOT NULL,
    POSICAO_FISCAL1                 BIGINT NOT NULL,
    POSICAO_FISCAL2                 BIGINT NOT NULL,
    CST_IPI                         VARCHAR(3),
    CONSTRAINT PK_FAT_CST_IPI PRIMARY KEY (EMPRESA, REVENDA, TIPO_TRANSACAO, CODFISCAL_OPERACAO, PESSOA_FISICA_JURIDICA, COM_SEM_BASE_IPI, COM_SEM_VALOR_IPI, POSICAO_FISCAL1, POSICAO_FISCAL2)
);

-- Fiscal positions chosen as BIGINT: whole codes compared with an unquoted position by BETWEEN.
CREATE TABLE FAT_CST_PIS_COFINS (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    TIPO_TRANSACAO                  VARCHAR(5) NOT NULL,
    CODFISCAL_OPERACAO              INTEGER NOT NULL,
    PESSOA_FISICA_JURIDICA          VARCHAR(1) NOT NULL,
    COM_SEM_BASE_PIS_COFINS         VARCHAR(1) NOT NULL,
    COM_SEM_VALOR_PIS_COFINS        VARCHAR(1) NOT NULL,
    POSICAO_FISCAL1                 BIGINT NOT NULL,
    POSICAO_FISCAL2                 BIGINT NOT NULL,
    CST_PIS_COFINS                  VARCHAR(3),
    NAT_BC_CRED                     VARCHAR(5),
    CONSTRAINT PK_FAT_CST_PIS_COFINS PRIMARY KEY (EMPRESA, REVENDA, TIPO_TRANSACAO, CODFISCAL_OPERACAO, PESSOA_FISICA_JURIDICA, COM_SEM_BASE_PIS_COFINS, COM_SEM_VALOR_PIS_COFINS, POSICAO_FISCAL1, POSICAO_FISCAL2)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_DADOS_ADIC_EMBALAGEM (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONTATO                         INTEGER NOT NULL,
    ORIGEM                          VARCHAR(10) NOT NULL,
    ID_EMBALAGEM                    INTEGER NOT NULL,
    CONSTRAINT PK_FAT_DADOS_ADIC_EMBALAGEM PRIMARY KEY (EMPRESA, REVENDA, CONTATO, ORIGEM, ID_EMBALAGEM)
);

CREATE TABLE FAT_DADO_ADICIONAL (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONTATO                         INTEGER NOT NULL,
    ORIGEM                          VARCHAR(10) NOT NULL,
    CONSUMIDOR_FINAL                VARCHAR(1),
    DTA_B2B_PREVISAO_ENTREGA        TIMESTAMP,
    FRETE_POR_CONTA                 VARCHAR(2),
    INDICADOR_PRESENCA              INTEGER,
    OBSERVACAO_ALTERADA             VARCHAR(1000),
    OBSERVACAO_CAPA_NOTA            VARCHAR(1000),
    OBSERVACAO_DANFE                VARCHAR(1000),
    OBSERVACAO_PADRAO               INTEGER,
    TRANSPORTADOR                   INTEGER,
    VAL_EMBALAGEM                   NUMERIC(15,2),
    VAL_ENCARGOS_FINANCEIROS        NUMERIC(15,2),
    VAL_FRETE                       NUMERIC(15,2),
    VAL_SEGURO                      NUMERIC(15,2),
    CONSTRAINT PK_FAT_DADO_ADICIONAL PRIMARY KEY (EMPRESA, REVENDA, CONTATO, ORIGEM)
);

CREATE TABLE FAT_ENQUADRAMENTO_IPI (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    TIPO_TRANSACAO                  VARCHAR(5) NOT NULL,
    CODIGO_TRIBUTACAO               INTEGER NOT NULL,
    CLIENTE                         INTEGER,
    CST_IPI                         VARCHAR(3),
    ENQUADRAMENTO_IPI               VARCHAR(5),
    CONSTRAINT PK_FAT_ENQUADRAMENTO_IPI PRIMARY KEY (EMPRESA, REVENDA, TIPO_TRANSACAO, CODIGO_TRIBUTACAO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE FAT_FINANCEIRA (
    CLIENTE                         INTEGER NOT NULL,
    CONSTRAINT PK_FAT_FINANCEIRA PRIMARY KEY (CLIENTE)
);

CREATE TABLE FAT_FONTE (
    FONTE                           INTEGER NOT NULL,
    DES_FONTE                       VARCHAR(60),
    TIPO_FONTE                      INTEGER,
    CONSTRAINT PK_FAT_FONTE PRIMARY KEY (FONTE)
);

CREATE TABLE FAT_FORMULA_COMISSAO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    FORMULA                         INTEGER NOT NULL,
    CONSTRAINT PK_FAT_FORMULA_COMISSAO PRIMARY KEY (EMPRESA, REVENDA, FORMULA)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_FRENTE_CAIXA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONTATO                         INTEGER NOT NULL,
    ORIGEM                          VARCHAR(10) NOT NULL,
    TIPO_OS                         VARCHAR(5) NOT NULL,
    CONSTRAINT PK_FAT_FRENTE_CAIXA PRIMARY KEY (EMPRESA, REVENDA, CONTATO, ORIGEM, TIPO_OS)
);

CREATE TABLE FAT_GRUPO_CLIENTE (
    GRUPO_CLIENTE                   INTEGER NOT NULL,
    BLOQUEIO_CREDITO                VARCHAR(1),
    CONCEITO                        VARCHAR(20),
    LIMITE_CREDITO                  NUMERIC(15,2),
    SITUACAO_CREDITO                VARCHAR(10),
    CONSTRAINT PK_FAT_GRUPO_CLIENTE PRIMARY KEY (GRUPO_CLIENTE)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_ICMS_SIMPLES_NACIONAL (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    ANO                             INTEGER NOT NULL,
    MES                             INTEGER NOT NULL,
    CONSTRAINT PK_FAT_ICMS_SIMPLES_NACIONAL PRIMARY KEY (EMPRESA, REVENDA, ANO, MES)
);

CREATE TABLE FAT_IMPOSTO_NCM_NBS (
    UF                              VARCHAR(2) NOT NULL,
    TABELA_NCM_NBS                  INTEGER NOT NULL,
    CODIGO_NCM_NBS                  VARCHAR(10) NOT NULL,
    PCT_MARGEM_LUCRO_NCM            NUMERIC(9,4),
    CONSTRAINT PK_FAT_IMPOSTO_NCM_NBS PRIMARY KEY (UF, TABELA_NCM_NBS, CODIGO_NCM_NBS)
);

CREATE TABLE FAT_IMPRESSORA_FISCAL (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    IMPRESSORA                      VARCHAR(20) NOT NULL,
    CREDUCOES_Z                     INTEGER,
    NUMERO_SERIE                    VARCHAR(30),
    NUM_CRO                         INTEGER,
    VAL_GRANDE_TOTAL_ECF            NUMERIC(15,2),
    VENDA_BRUTA                     NUMERIC(15,2),
    CONSTRAINT PK_FAT_IMPRESSORA_FISCAL PRIMARY KEY (EMPRESA, REVENDA, IMPRESSORA)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_IMP_FISCAL_ALIQUOTA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    IMPRESSORA                      VARCHAR(20) NOT NULL,
    POSICAO_IMPRESSORA              INTEGER NOT NULL,
    CODIGO_TRIBUTACAO               INTEGER NOT NULL,
    PERCENTUAL                      NUMERIC(9,4),
    CONSTRAINT PK_FAT_IMP_FISCAL_ALIQUOTA PRIMARY KEY (EMPRESA, REVENDA, IMPRESSORA, POSICAO_IMPRESSORA, CODIGO_TRIBUTACAO)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_IMP_FISCAL_BASE (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    IMPRESSORA                      VARCHAR(20) NOT NULL,
    POSICAO_IMPRESSORA              INTEGER NOT NULL,
    DTA_REDUCAO                     TIMESTAMP NOT NULL,
    BASE_IMPOSTO                    NUMERIC(15,2),
    VAL_IMPOSTO                     NUMERIC(15,2),
    CONSTRAINT PK_FAT_IMP_FISCAL_BASE PRIMARY KEY (EMPRESA, REVENDA, IMPRESSORA, POSICAO_IMPRESSORA, DTA_REDUCAO)
);

CREATE TABLE FAT_IMP_FISCAL_REDUCAOZ (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    IMPRESSORA                      VARCHAR(20) NOT NULL,
    DTA_REDUCAO                     TIMESTAMP NOT NULL,
    CANCELAMENTOS                   NUMERIC(15,2),
    CREDUCOES_Z                     INTEGER,
    DESCONTOS                       NUMERIC(15,2),
    GRANDE_TOTAL_GER                NUMERIC(15,2),
    ISENCAO                         NUMERIC(15,2),
    NAO_INCIDENCIA                  NUMERIC(15,2),
    NUMERO_MAPA_RESUMO              INTEGER,
    NUM_COO                         INTEGER,
    NUM_CRO                         INTEGER,
    SUBST_TRIBUTARIA                NUMERIC(15,2),
    VENDA_BRUTA                     NUMERIC(15,2),
    VENDA_LIQUIDA                   NUMERIC(15,2),
    CONSTRAINT PK_FAT_IMP_FISCAL_REDUCAOZ PRIMARY KEY (EMPRESA, REVENDA, IMPRESSORA, DTA_REDUCAO)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_IMP_FISCAL_REDZ_ST (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    IMPRESSORA                      VARCHAR(20) NOT NULL,
    POSICAO_IMPRESSORA              INTEGER NOT NULL,
    DTA_REDUCAO                     TIMESTAMP NOT NULL,
    CODFISCAL_OPERACAO_ST           INTEGER NOT NULL,
    VAL_ST                          NUMERIC(15,2),
    CONSTRAINT PK_FAT_IMP_FISCAL_REDZ_ST PRIMARY KEY (EMPRESA, REVENDA, IMPRESSORA, POSICAO_IMPRESSORA, DTA_REDUCAO, CODFISCAL_OPERACAO_ST)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_IMP_FISCAL_REFERENCIA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    IMPRESSORA                      VARCHAR(20) NOT NULL,
    POSICAO_IMPRESSORA              INTEGER NOT NULL,
    CONSTRAINT PK_FAT_IMP_FISCAL_REFERENCIA PRIMARY KEY (EMPRESA, REVENDA, IMPRESSORA, POSICAO_IMPRESSORA)
);

CREATE TABLE FAT_LINHA_FORMULA_COMIS (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    FORMULA                         INTEGER NOT NULL,
    SEQUENCIA                       INTEGER NOT NULL,
    CAMPO                           VARCHAR(60),
    OPERADOR                        VARCHAR(5),
    OUTRA_FORMULA                   INTEGER,
    REFERENCIA                      VARCHAR(20),
    VALOR_PERCENTUAL                NUMERIC(15,4),
    CONSTRAINT PK_FAT_LINHA_FORMULA_COMIS PRIMARY KEY (EMPRESA, REVENDA, FORMULA, SEQUENCIA)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_MAPA_TIPO_TRANSACAO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    REVENDA_ORIGEM                  INTEGER NOT NULL,
    TIPO_TRANSACAO_ORIGEM           VARCHAR(5) NOT NULL,
    TIPO_TRANSACAO_DESTINO          VARCHAR(5),
    CONSTRAINT PK_FAT_MAPA_TIPO_TRANSACAO PRIMARY KEY (EMPRESA, REVENDA, REVENDA_ORIGEM, TIPO_TRANSACAO_ORIGEM)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_MODELO_NF_USOFISCAL (
    COD_MODELO_NF_USOFISCAL         VARCHAR(5) NOT NULL,
    CONSTRAINT PK_FAT_MODELO_NF_USOFISCAL PRIMARY KEY (COD_MODELO_NF_USOFISCAL)
);

CREATE TABLE FAT_OBJETIVO_VENDEDOR (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    VENDEDOR                        INTEGER NOT NULL,
    ANO_MES                         INTEGER NOT NULL,
    VAL_OBJETIVO                    NUMERIC(15,2),
    VAL_OBJETIVO_MO                 NUMERIC(15,2),
    LUC_OBJETIVO_VALOR              NUMERIC(15,2),
    QTD_OBJETIVO                    NUMERIC(15,3),
    LUC_OBJETIVO                    NUMERIC(9,4),
    NOTA_DESEMPENHO                 NUMERIC(9,4),
    CONSTRAINT PK_FAT_OBJETIVO_VENDEDOR PRIMARY KEY (EMPRESA, REVENDA, VENDEDOR, ANO_MES)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_ORIGEM_CADASTRO (
    ORIGEM_CADASTRO                 INTEGER NOT NULL,
    ATIVO                           VARCHAR(1),
    CONSTRAINT PK_FAT_ORIGEM_CADASTRO PRIMARY KEY (ORIGEM_CADASTRO)
);

CREATE TABLE FAT_PARAMETRO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    OBRIGA_CAMPOS_CLI_BRONZE        VARCHAR(1),
    OBRIGA_CAMPOS_CLI_ESPECIAL      VARCHAR(1),
    OBRIGA_CAMPOS_CLI_LISTA_NEGRA   VARCHAR(1),
    OBRIGA_CAMPOS_CLI_NORMAL        VARCHAR(1),
    OBRIGA_CAMPOS_CLI_OURO          VARCHAR(1),
    OBRIGA_CAMPOS_CLI_PRATA         VARCHAR(1),
    OBRIGA_CAMPOS_CLI_PROSPECCAO    VARCHAR(1),
    CONSTRAINT PK_FAT_PARAMETRO PRIMARY KEY (EMPRESA, REVENDA)
);

CREATE TABLE FAT_PESSOA_FISICA (
    CLIENTE                         INTEGER NOT NULL,
    CPF                             BIGINT,
    DDD_COMERCIAL                   INTEGER,
    DTA_NASCIMENTO                  TIMESTAMP,
    SEXO                            VARCHAR(1),
    TELEFONE_COMERCIAL              INTEGER,
    VAL_RENDA_MENSAL                NUMERIC(15,2),
    CONSTRAINT PK_FAT_PESSOA_FISICA PRIMARY KEY (CLIENTE)
);

CREATE TABLE FAT_PESSOA_JURIDICA (
    CLIENTE                         INTEGER NOT NULL,
    CGC                             BIGINT,
    DDD_LOCADOR                     INTEGER,
    DTA_FUNDACAO                    TIMESTAMP,
    EH_ORGAO_PUBLICO                VARCHAR(1),
    INCIDE_COFINS_ST                VARCHAR(1),
    INCIDE_CSLL                     VARCHAR(1),
    INCIDE_PIS_ST                   VARCHAR(1),
    RESPONSAVEL                     VARCHAR(60),
    TELEFONE_LOCADOR                INTEGER,
    CONSTRAINT PK_FAT_PESSOA_JURIDICA PRIMARY KEY (CLIENTE)
);

CREATE TABLE FAT_POLITICA_ALCADAS (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CENTRO_CUSTO                    INTEGER NOT NULL,
    ALCADA                          INTEGER NOT NULL,
    CARGO                           INTEGER NOT NULL,
    CONSTRAINT PK_FAT_POLITICA_ALCADAS PRIMARY KEY (EMPRESA, REVENDA, CENTRO_CUSTO, ALCADA, CARGO)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_POLITICA_CONDICAO (
    POLITICA                        INTEGER NOT NULL,
    EMPRESA                         INTEGER NOT NULL,
    CONDICAO                        INTEGER NOT NULL,
    CONSTRAINT PK_FAT_POLITICA_CONDICAO PRIMARY KEY (POLITICA, EMPRESA, CONDICAO)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_PROCESSO_DESPESA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    NRO_PROCESSO                    INTEGER NOT NULL,
    CLIENTE                         INTEGER,
    DEPARTAMENTO                    INTEGER,
    DESCRICAO                       VARCHAR(60),
    DTA_EMISSAO                     TIMESTAMP,
    DTA_OCORRENCIA                  TIMESTAMP,
    ORIGEM                          INTEGER,
    SITUACAO                        VARCHAR(10),
    USUARIO                         INTEGER,
    USUARIO_AUTORIZANTE             INTEGER,
    VAL_PROCESSO                    NUMERIC(15,2),
    CONSTRAINT PK_FAT_PROCESSO_DESPESA PRIMARY KEY (EMPRESA, REVENDA, NRO_PROCESSO)
);

-- Key chosen from the columns the statements use to find a row: one row per approver of an allocation line.
CREATE TABLE FAT_PROCESSO_DESPESA_APROVADOR (
    -- Column order matters: rows are inserted without a column list.
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    NRO_PROCESSO                    INTEGER NOT NULL,
    CENTRO_CUSTO                    INTEGER NOT NULL,
    SEQUENCIA                       INTEGER NOT NULL,
    USUARIO_APROV                   INTEGER NOT NULL,
    REVENDA_CENTRO_CUSTO            INTEGER,
    APROVADO                        VARCHAR(1),
    CONSTRAINT PK_FAT_PROCESSO_DESPESA_APROVAD PRIMARY KEY (EMPRESA, REVENDA, NRO_PROCESSO, CENTRO_CUSTO, SEQUENCIA, USUARIO_APROV)
);

CREATE TABLE FAT_PROCESSO_DESPESA_PAGTO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    NRO_PROCESSO                    INTEGER NOT NULL,
    TIPO_TRANSACAO                  VARCHAR(5) NOT NULL,
    CONDICAO                        INTEGER NOT NULL,
    NRO_DIAS                        INTEGER NOT NULL,
    DUPLICATA                       VARCHAR(4),
    PERCENTUAL                      NUMERIC(9,4),
    REVENDA_TITULO                  INTEGER,
    TITULO                          INTEGER,
    CONSTRAINT PK_FAT_PROCESSO_DESPESA_PAGTO PRIMARY KEY (EMPRESA, REVENDA, NRO_PROCESSO, TIPO_TRANSACAO, CONDICAO, NRO_DIAS)
);

CREATE TABLE FAT_PROCESSO_DESPESA_RATEIO (
    -- Column order matters: rows are inserted without a column list.
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    NRO_PROCESSO                    INTEGER NOT NULL,
    CENTRO_CUSTO                    INTEGER NOT NULL,
    VAL_LANCAMENTO                  NUMERIC(15,2),
    SEQUENCIA                       INTEGER NOT NULL,
    ORIGEM                          INTEGER,
    REVENDA_CENTRO_CUSTO            INTEGER,
    -- Name and width chosen: filled with null by the default allocation.
    PER_RATEIO                      NUMERIC(9,4),
    -- Name and width chosen: filled with null by the default allocation.
    OBSERVACAO                      VARCHAR(1000),
    CONSTRAINT PK_FAT_PROCESSO_DESPESA_RATEIO PRIMARY KEY (EMPRESA, REVENDA, NRO_PROCESSO, CENTRO_CUSTO, SEQUENCIA)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_PROFISSAO (
    PROFISSAO                       INTEGER NOT NULL,
    CONSTRAINT PK_FAT_PROFISSAO PRIMARY KEY (PROFISSAO)
);

CREATE TABLE FAT_RATEIO_DESPESA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONTATO                         INTEGER NOT NULL,
    CENTRO_CUSTO                    INTEGER NOT NULL,
    SEQUENCIA                       INTEGER NOT NULL,
    ORIGEM                          VARCHAR(10),
    PERCENTUAL                      NUMERIC(9,4),
    REVENDA_CENTRO_CUSTO            INTEGER,
    VAL_LANCAMENTO                  NUMERIC(15,2),
    CONSTRAINT PK_FAT_RATEIO_DESPESA PRIMARY KEY (EMPRESA, REVENDA, CONTATO, CENTRO_CUSTO, SEQUENCIA)
);

CREATE TABLE FAT_RATEIO_DESPESA_GER (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONTATO                         INTEGER NOT NULL,
    SEQUENCIA                       INTEGER NOT NULL,
    CENTRO_CUSTO_ORIGEM             INTEGER,
    EMPRESA_ORIGEM                  INTEGER,
    ORIGEM                          VARCHAR(10),
    PER_LANCAMENTO                  NUMERIC(9,4),
    REVENDA_ORIGEM                  INTEGER,
    VAL_LANCAMENTO                  NUMERIC(15,2),
    CONSTRAINT PK_FAT_RATEIO_DESPESA_GER PRIMARY KEY (EMPRESA, REVENDA, CONTATO, SEQUENCIA)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_REFCRUZADA_PAGTO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    TIPO_TRANSACAO                  VARCHAR(5) NOT NULL,
    CONDICAO                        INTEGER NOT NULL,
    CONSTRAINT PK_FAT_REFCRUZADA_PAGTO PRIMARY KEY (EMPRESA, REVENDA, TIPO_TRANSACAO, CONDICAO)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_REFERENCIA_CRUZADA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    TIPO_TRANSACAO                  VARCHAR(5) NOT NULL,
    CONSTRAINT PK_FAT_REFERENCIA_CRUZADA PRIMARY KEY (EMPRESA, REVENDA, TIPO_TRANSACAO)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_REFERENCIA_INTERNA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CATEGORIA_OS                    INTEGER NOT NULL,
    CONSTRAINT PK_FAT_REFERENCIA_INTERNA PRIMARY KEY (EMPRESA, REVENDA, CATEGORIA_OS)
);

CREATE TABLE FAT_REF_CFPS (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    TIPO_TRANSACAO                  VARCHAR(5) NOT NULL,
    UF                              VARCHAR(2) NOT NULL,
    DENTRO_FORA_MUNICIPIO           VARCHAR(1) NOT NULL,
    COM_SEM_SERVICOS                VARCHAR(1) NOT NULL,
    SERVICO                         VARCHAR(10) NOT NULL,  -- a service, or the transaction type itself (width chosen)
    CFPS                            INTEGER,
    CONSTRAINT PK_FAT_REF_CFPS PRIMARY KEY (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, DENTRO_FORA_MUNICIPIO, COM_SEM_SERVICOS, SERVICO)
);

CREATE TABLE FAT_REF_CODIGO_FISCAL (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    TIPO_TRANSACAO                  VARCHAR(5) NOT NULL,
    UF                              VARCHAR(2) NOT NULL,
    CATEGORIA                       INTEGER NOT NULL,
    CODIGO_TRIBUTACAO_ORI           INTEGER NOT NULL,
    CODFISCAL_OPERACAO              INTEGER,
    CODIGO_TRIBUTACAO               INTEGER,
    PCT_MARGEM_LUCRO_CFOP           NUMERIC(9,4),
    SITUACAO                        VARCHAR(10),
    CONSTRAINT PK_FAT_REF_CODIGO_FISCAL PRIMARY KEY (EMPRESA, REVENDA, TIPO_TRANSACAO, UF, CATEGORIA, CODIGO_TRIBUTACAO_ORI)
);

CREATE TABLE FAT_REF_CODIGO_TRIBUTACAO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    TIPO_TRANSACAO                  VARCHAR(5) NOT NULL,
    CODIGO_TRIBUTACAO               INTEGER NOT NULL,
    CFO_ORIGEM                      VARCHAR(1),
    CONSTRAINT PK_FAT_REF_CODIGO_TRIBUTACAO PRIMARY KEY (EMPRESA, REVENDA, TIPO_TRANSACAO, CODIGO_TRIBUTACAO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE FAT_REF_CONDICAO_BANCO (
    EMPRESA                         INTEGER NOT NULL,
    CONDICAO                        INTEGER NOT NULL,
    BANCO                           INTEGER NOT NULL,
    CONSTRAINT PK_FAT_REF_CONDICAO_BANCO PRIMARY KEY (EMPRESA, CONDICAO, BANCO)
);

-- Key chosen as a unique index: some of its columns may be null.
CREATE TABLE FAT_REF_NCM_COD_TRIB (
    EMPRESA                         INTEGER,
    REVENDA                         INTEGER,
    NCM_INICIAL                     INTEGER,
    NCM_FINAL                       INTEGER,
    TIPO_TRANSACAO                  VARCHAR(5),
    CATEGORIA                       INTEGER,
    UF                              VARCHAR(2),
    COD_TRIBUTACAO_ORI              INTEGER,
    CODFISCAL_OPERACAO              INTEGER,
    PCT_COFINS                      NUMERIC(9,4),
    PCT_MARGEM_LUCRO_NCM            NUMERIC(9,4),
    PCT_PIS                         NUMERIC(9,4)
);
CREATE UNIQUE INDEX UK_FAT_REF_NCM_COD_TRIB ON FAT_REF_NCM_COD_TRIB (EMPRESA, REVENDA, NCM_INICIAL, NCM_FINAL, TIPO_TRANSACAO, CATEGORIA, UF, COD_TRIBUTACAO_ORI);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_REF_TRANSACAO_ORIGEM (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    ORIGEM                          VARCHAR(10) NOT NULL,
    TIPO_TRANSACAO_ORIGEM           VARCHAR(5) NOT NULL,
    CONSTRAINT PK_FAT_REF_TRANSACAO_ORIGEM PRIMARY KEY (EMPRESA, REVENDA, ORIGEM, TIPO_TRANSACAO_ORIGEM)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_REGIAO (
    REGIAO                          INTEGER NOT NULL,
    DES_REGIAO                      VARCHAR(60),
    CONSTRAINT PK_FAT_REGIAO PRIMARY KEY (REGIAO)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_REGIAO_VENDEDOR (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    VENDEDOR                        INTEGER NOT NULL,
    REGIAO                          INTEGER NOT NULL,
    CONSTRAINT PK_FAT_REGIAO_VENDEDOR PRIMARY KEY (EMPRESA, REVENDA, VENDEDOR, REGIAO)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_REG_VEN_TIPO_FROTA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    VENDEDOR                        INTEGER NOT NULL,
    REGIAO                          INTEGER NOT NULL,
    TIPO_FROTA                      INTEGER NOT NULL,
    CONSTRAINT PK_FAT_REG_VEN_TIPO_FROTA PRIMARY KEY (EMPRESA, REVENDA, VENDEDOR, REGIAO, TIPO_FROTA)
);

CREATE TABLE FAT_SEGMENTO (
    SEGMENTO                        INTEGER NOT NULL,
    DES_SEGMENTO                    VARCHAR(60),
    PCTO_DESC_PERMITIDO             NUMERIC(9,4),
    CONSTRAINT PK_FAT_SEGMENTO PRIMARY KEY (SEGMENTO)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_SINTEGRA_GNRE (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    DTA_GNRE                        TIMESTAMP NOT NULL,
    NUMERO_GNRE                     VARCHAR(30) NOT NULL,
    CONSTRAINT PK_FAT_SINTEGRA_GNRE PRIMARY KEY (EMPRESA, REVENDA, DTA_GNRE, NUMERO_GNRE)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_TIME_VENDA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    TIME_VENDA                      INTEGER NOT NULL,
    ATIVO                           VARCHAR(1),
    CONSTRAINT PK_FAT_TIME_VENDA PRIMARY KEY (EMPRESA, REVENDA, TIME_VENDA)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_TIPO_CONVENIO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    TIPO_CONVENIO                   INTEGER NOT NULL,
    CONSTRAINT PK_FAT_TIPO_CONVENIO PRIMARY KEY (EMPRESA, REVENDA, TIPO_CONVENIO)
);

CREATE TABLE FAT_TIPO_SAIDA (
    TIPO_SAIDA                      INTEGER NOT NULL,
    ATUALIZA_DEMANDA                VARCHAR(1),
    CONSTRAINT PK_FAT_TIPO_SAIDA PRIMARY KEY (TIPO_SAIDA)
);

CREATE TABLE FAT_TIPO_TRANSACAO (
    TIPO_TRANSACAO                  VARCHAR(5) NOT NULL,
    APLICA_PCT_ACRESC_CUSTOMED      VARCHAR(1),
    ARMAZENAGEM                     VARCHAR(1),
    ATUALIZA_DEMANDA                VARCHAR(1),
    ATUALIZA_DEMANDA_TRANSF         VARCHAR(1),
    CALCULA_PIS_COFINS              VARCHAR(1),
    DES_TIPO_TRANSACAO              VARCHAR(60),
    EXCLUIR_ICMS_BASE_PIS_COFINS    VARCHAR(1),
    GERAR_FICHA_INDIVIDUAL          VARCHAR(1),
    INATIVO_CONSULTAS               VARCHAR(1),
    IPI_VENDA                       VARCHAR(1),
    NOTA_ORDEM                      VARCHAR(1),
    PCT_ACRESC_CUSTO_MED            DOUBLE PRECISION,
    PERTENCE_TERCEIROS_PODE_SAIR    VARCHAR(1),
    SUBTIPO_TRANSACAO               VARCHAR(2),
    TIPO                            VARCHAR(10),
    USA_PCT_ACRESC_DESC_TRAN        VARCHAR(1),
    UTILIZA_DESCLIVRE               VARCHAR(1),
    UTILIZA_DESPESAS                VARCHAR(1),
    UTILIZA_OFICINA                 VARCHAR(1),
    UTILIZA_PECAS                   VARCHAR(1),
    UTILIZA_VEICULOS                VARCHAR(1),
    UTILIZA_VEICULOS_NOVOS          VARCHAR(1),
    UTILIZA_VEICULOS_USADOS         VARCHAR(1),
    VALORIZACAO                     VARCHAR(1),
    CONSTRAINT PK_FAT_TIPO_TRANSACAO PRIMARY KEY (TIPO_TRANSACAO)
);

-- Key chosen from the columns the statements use to find a row.
CREATE TABLE FAT_TIPO_TRANSACAO_VINCULADA (
    TIPO_TRANSACAO                  VARCHAR(5) NOT NULL,
    TIPO_TRANSACAO_VINCULADA        VARCHAR(5) NOT NULL,
    CONSTRAINT PK_FAT_TIPO_TRANSACAO_VINCULADA PRIMARY KEY (TIPO_TRANSACAO, TIPO_TRANSACAO_VINCULADA)
);

CREATE TABLE FAT_TOLERANCIA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CONSTRAINT PK_FAT_TOLERANCIA PRIMARY KEY (EMPRESA, REVENDA)
);

CREATE TABLE FAT_VENDEDOR (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    VENDEDOR                        INTEGER NOT NULL,
    ATIVO                           VARCHAR(1),
    COD_GM                          VARCHAR(20),
    CPF                             BIGINT,
    DEPARTAMENTO                    INTEGER,
    FUNCAO                          VARCHAR(10),
    NOME                            VARCHAR(60),
    PARTICIPA_CHECKIN               VARCHAR(1),
    SENHA_RAMAL                     VARCHAR(320),
    TIME_VENDA                      INTEGER,
    USUARIO                         INTEGER,
    VISIVEL_OPERACOES_SITE          VARCHAR(1),
    CONSTRAINT PK_FAT_VENDEDOR PRIMARY KEY (EMPRESA, REVENDA, VENDEDOR)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_VIA_TRANSPORTE (
    VIA_TRANSPORTE                  INTEGER NOT NULL,
    CONSTRAINT PK_FAT_VIA_TRANSPORTE PRIMARY KEY (VIA_TRANSPORTE)
);

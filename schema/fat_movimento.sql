-- Invoices: header, lines, payment parts, sellers, electronic invoice documents and logs.
-- Text widths not given elsewhere follow the schema conventions (codes 10-20, names 60, e-mail 100,
-- folders and addresses 255, remarks 1000); yes/no columns are VARCHAR(1). Passwords and keys are stored
-- enciphered ("v1:" + base64), so their columns are sized for the ciphertext.

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_INUTILIZA_NUMEROS_NFE (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    ANO                             INTEGER NOT NULL,
    MODELO                          VARCHAR(20) NOT NULL,
    SERIE                           VARCHAR(5) NOT NULL,
    NRO_INICIAL                     INTEGER NOT NULL,
    NRO_FINAL                       INTEGER NOT NULL,
    CONSTRAINT PK_FAT_INUTILIZA_NUMEROS_NFE PRIMARY KEY (EMPRESA, REVENDA, ANO, MODELO, SERIE, NRO_INICIAL, NRO_FINAL)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE FAT_LOG_NFE (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    REQUISICAO                      INTEGER NOT NULL,
    TIPO                            VARCHAR(10) NOT NULL,
    CHAVE_ACESSO                    VARCHAR(44),
    DTHR_GRAVA_APL                  TIMESTAMP,
    DTHR_GRAVA_SEFAZ                TIMESTAMP,
    DTHR_GRAVA_SRV                  TIMESTAMP,
    DTHR_LEITURA_APL                TIMESTAMP,
    DTHR_LEITURA_SEFAZ              TIMESTAMP,
    DTHR_LEITURA_SRV                TIMESTAMP,
    CONSTRAINT PK_FAT_LOG_NFE PRIMARY KEY (EMPRESA, REVENDA, REQUISICAO, TIPO)
);

CREATE TABLE FAT_MOVIMENTO_CAPA (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    NUMERO_NOTA_FISCAL              INTEGER NOT NULL,
    SERIE_NOTA_FISCAL               VARCHAR(5) NOT NULL,
    TIPO_TRANSACAO                  VARCHAR(5) NOT NULL,
    CONTADOR                        INTEGER NOT NULL,
    BASE_ICMS_AUX_OUTROS            NUMERIC(15,2),
    CALCULAR_IPI                    VARCHAR(1),
    CLIENTE                         INTEGER,
    CLIENTE_FATURAMENTO             INTEGER,
    COD_MODELO_NF_USOFISCAL         VARCHAR(5),
    CONTATO                         INTEGER,
    CSTAT                           INTEGER,
    DEPARTAMENTO                    INTEGER,
    DPEC_CHAVE_NFE                  VARCHAR(44),
    DPEC_DTHR_REGISTRO              TIMESTAMP,
    DPEC_NRO_REGISTRO               VARCHAR(20),
    DTA_CANCELAMENTO_NOTA           TIMESTAMP,
    DTA_DOCUMENTO                   TIMESTAMP,
    DTA_ENTRADA_SAIDA               TIMESTAMP,
    DTA_LIVRO_DIARIO                TIMESTAMP,
    DTA_PROCESSAMENTO               TIMESTAMP,
    EMPRESA_ORIGINAL_TRANS          INTEGER,
    ENCOMENDA_ENTREGA_FUTURA        VARCHAR(1),
    ENCOMENDA_VENDA_FUTURA          VARCHAR(1),
    FATOPERACAO                     INTEGER,
    FATOPERACAO_ORIGINAL            INTEGER,
    FATOPERACAO_ORIGINAL_PT         INTEGER,
    FORMULARIO                      INTEGER,
    INTEGRACAO_LIVRO_FISCAL         VARCHAR(1),
    INTEGRA_SPED_PIS_COFINS         VARCHAR(1),
    MODALIDADE                      VARCHAR(5),
    NFE_CHAVE_ACESSO                VARCHAR(44),
    NFE_COD_MUMERICO                VARCHAR(10),
    NFE_DATA_HORA_RECIBO            TIMESTAMP,
    NFE_FORMA_ENVIO                 VARCHAR(20),
    NFE_JUSTIFICA_CANCEL            VARCHAR(1000),
    NFE_LOTE_ENVIO                  VARCHAR(20),
    NFE_PROTOCOLO_CANCEL            VARCHAR(20),
    NFE_PROTOCOLO_EMISSAO           VARCHAR(20),
    NFE_RECIBO_SEFAZ                VARCHAR(20),
    NFE_SITUACAO                    VARCHAR(1),
    NFE_XMOTIVO                     VARCHAR(255),
    NFSE_CHAVE_ACESSO               VARCHAR(60),
    NF_ORIGINAL_TRANS               INTEGER,
    NOTA_REFERENTE_CUPOM            VARCHAR(1),
    NUMERO_CUPOM                    INTEGER,
    OPERACAO                        INTEGER,
    OPERACAO_ORIGINAL               INTEGER,
    OPERACAO_ORIGINAL_TRANS         INTEGER,
    ORIGEM                          VARCHAR(10),
    PLACA_SINISTRO                  VARCHAR(10),
    PREVISAO                        VARCHAR(1),
    REVENDA_ORIGINAL_TRANS          INTEGER,
    SINISTRO                        VARCHAR(20),
    STATUS                          VARCHAR(10),
    TIPO_NF                         VARCHAR(1),
    TIPO_OS                         VARCHAR(5),
    TOT_CUSTO_MEDIO                 NUMERIC(15,2),
    TOT_CUSTO_MEDIO_SEM_ICMSRET     NUMERIC(15,2),
    TOT_IPI                         NUMERIC(15,2),
    TOT_MERCADORIA                  NUMERIC(15,2),
    TOT_NOTA_FISCAL                 NUMERIC(15,2),
    TOT_SERVICOS                    NUMERIC(15,2),
    USADO_CR_CLIENTE                INTEGER,
    USADO_CR_DUPLICATA              VARCHAR(4),
    USADO_CR_EMPRESA                INTEGER,
    USADO_CR_REVENDA                INTEGER,
    USADO_CR_TIPO                   VARCHAR(2),
    USADO_CR_TITULO                 INTEGER,
    USUARIO                         INTEGER,
    USUARIO_CANCELAMENTO            INTEGER,
    VALDESCONTO                     NUMERIC(15,2),
    VALDESCONTO_MO                  NUMERIC(15,2),
    VALOR_ICMS_AUX_OUTROS           NUMERIC(15,2),
    VAL_BASE_COFINS                 NUMERIC(15,2),
    VAL_BASE_COFINS_SUBTRIBUTA      NUMERIC(15,2),
    VAL_BASE_ICMS                   NUMERIC(15,2),
    VAL_BASE_ICM_RETIDO             NUMERIC(15,2),
    VAL_BASE_PCC                    NUMERIC(15,2),
    VAL_BASE_PIS                    NUMERIC(15,2),
    VAL_BASE_PIS_SUBTRIBUTA         NUMERIC(15,2),
    VAL_COFINS                      NUMERIC(15,2),
    VAL_COFINS_SUBST_TRIBUTA        NUMERIC(15,2),
    VAL_CSLL                        NUMERIC(15,2),
    VAL_ENCARGOS_FINANCEIROS        NUMERIC(15,2),
    VAL_ICMS                        NUMERIC(15,2),
    VAL_ICMS_RETIDO                 NUMERIC(15,2),
    VAL_ISENTO                      NUMERIC(15,2),
    VAL_ISS_RETIDO                  NUMERIC(15,2),
    VAL_OUTROS_ICMS                 NUMERIC(15,2),
    VAL_PIS                         NUMERIC(15,2),
    VAL_PIS_SUBST_TRIBUTARIA        NUMERIC(15,2),
    CONSTRAINT PK_FAT_MOVIMENTO_CAPA PRIMARY KEY (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR)
);
-- Chosen: a title finds the invoice of its operation (the sales-origin test of the credit checks).
CREATE INDEX IX_FAT_MOVIMENTO_CAPA_OPERACAO ON FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, OPERACAO);
-- Chosen: the financial integration reads the invoices of a billing operation, several times an operation.
CREATE INDEX IX_FAT_MOV_CAPA_FATOPERACAO ON FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, FATOPERACAO);

CREATE TABLE FAT_MOVIMENTO_DESC_LIVRE (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    NUMERO_NOTA_FISCAL              INTEGER NOT NULL,
    SERIE_NOTA_FISCAL               VARCHAR(5) NOT NULL,
    TIPO_TRANSACAO                  VARCHAR(5) NOT NULL,
    CONTADOR                        INTEGER NOT NULL,
    ORDEM                           INTEGER NOT NULL,
    TIPO                            VARCHAR(10),
    VAL_COFINS                      NUMERIC(15,2),
    VAL_DESCONTO                    NUMERIC(15,2),
    VAL_FRETE                       NUMERIC(15,2),
    VAL_ICMS                        NUMERIC(15,2),
    VAL_PIS                         NUMERIC(15,2),
    VAL_SEGURO                      NUMERIC(15,2),
    VAL_TOTAL_NOTA_ITEM             NUMERIC(15,2),
    CONSTRAINT PK_FAT_MOVIMENTO_DESC_LIVRE PRIMARY KEY (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM)
);

CREATE TABLE FAT_MOVIMENTO_ITEM (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    NUMERO_NOTA_FISCAL              INTEGER NOT NULL,
    SERIE_NOTA_FISCAL               VARCHAR(5) NOT NULL,
    TIPO_TRANSACAO                  VARCHAR(5) NOT NULL,
    CONTADOR                        INTEGER NOT NULL,
    ORDEM                           INTEGER NOT NULL,
    ATUALIZA_DEMANDA                VARCHAR(1),
    BASE_ICMS                       NUMERIC(15,2),
    BASE_ICMS_RETIDO_UNITARIO_AUX   NUMERIC(15,2),
    CALCULADO                       VARCHAR(1),
    CLIENTE_ARMAZEM                 INTEGER,
    -- FCI codes, import prices and per-code quantities of the line, each a ";"-separated list.
    CODIGO_FCI                      VARCHAR(400),
    CODTRIBUTACAO_ITEM              INTEGER,
    CONFERENCIA                     VARCHAR(1),
    ITEM_ESTOQUE                    INTEGER,
    ORDEM_TRANSACAO                 VARCHAR(20),
    PEDIDO                          VARCHAR(20),
    PRC_IMPORTACAO_CI               VARCHAR(200),
    QTDE_CADA_FCI                   VARCHAR(200),
    QTD_DISPONIVEL                  NUMERIC(15,3),
    QUANTIDADE                      NUMERIC(15,3),
    REVENDA_PEDIDO                  INTEGER,
    SEM_ESTOQUE                     VARCHAR(1),
    TIPO_PEDIDO_RENAULT             INTEGER,
    VAL_BASE_ICM_RETIDO             NUMERIC(15,2),
    VAL_COFINS                      NUMERIC(15,2),
    VAL_CUSTO_MEDIO                 NUMERIC(15,4),
    VAL_CUSTO_MEDIO_SEM_ICMSRET     NUMERIC(15,4),
    VAL_CUSTO_REPOSICAO             NUMERIC(15,4),
    VAL_DESCONTO                    NUMERIC(15,2),
    VAL_DESCONTO_FRANQUIA           NUMERIC(15,2),
    VAL_DEVERIA                     NUMERIC(15,2),
    VAL_ENCARGOS_FINANCEIROS        NUMERIC(15,2),
    VAL_FRETE                       NUMERIC(15,2),
    VAL_ICMS                        NUMERIC(15,2),
    VAL_ICMS_RETIDO                 NUMERIC(15,2),
    VAL_ICMS_RETIDO_UNITARIO_AUX    NUMERIC(15,2),
    VAL_IPI                         NUMERIC(15,2),
    VAL_PIS                         NUMERIC(15,2),
    VAL_SEGURO                      NUMERIC(15,2),
    VAL_TOTAL_NOTA_ITEM             NUMERIC(15,2),
    VAL_TOTAL_REAL_ITEM             NUMERIC(15,2),
    CONSTRAINT PK_FAT_MOVIMENTO_ITEM PRIMARY KEY (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM)
);

-- An item's lines on one invoice: the stock movement reads and updates them line by line, which without this
-- index walks all the invoice's lines each time.
CREATE INDEX IX_FAT_MOVIMENTO_ITEM_ITEM ON FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL,
    SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ITEM_ESTOQUE);

CREATE TABLE FAT_MOVIMENTO_NFE (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    NUMERO_NOTA_FISCAL              INTEGER NOT NULL,
    SERIE_NOTA_FISCAL               VARCHAR(5) NOT NULL,
    TIPO_TRANSACAO                  VARCHAR(5) NOT NULL,
    CONTADOR                        INTEGER NOT NULL,
    NFCE_DANFE                      BLOB SUB_TYPE TEXT,
    NFCE_URL_DANFE                  VARCHAR(1000),
    -- Binary: the document is kept as 8-bit text in the system code page.
    XML_NFE                         BLOB SUB_TYPE 0,
    XML_NFE_DPEC                    BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_FAT_MOVIMENTO_NFE PRIMARY KEY (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE FAT_MOVIMENTO_NFE_HISTORICO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    NUMERO_NOTA_FISCAL              INTEGER NOT NULL,
    SERIE_NOTA_FISCAL               VARCHAR(5) NOT NULL,
    TIPO_TRANSACAO                  VARCHAR(5) NOT NULL,
    CONTADOR                        INTEGER NOT NULL,
    SEQUENCIA                       INTEGER NOT NULL,
    CHAVE_NFE                       VARCHAR(44),
    DTHR_MOVIMENTO                  TIMESTAMP,
    OBSERVACAO                      VARCHAR(1000),
    USUARIO                         INTEGER,
    CONSTRAINT PK_FAT_MOVIMENTO_NFE_HISTORICO PRIMARY KEY (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, SEQUENCIA)
);

CREATE TABLE FAT_MOVIMENTO_SERVICO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    NUMERO_NOTA_FISCAL              INTEGER NOT NULL,
    SERIE_NOTA_FISCAL               VARCHAR(5) NOT NULL,
    TIPO_TRANSACAO                  VARCHAR(5) NOT NULL,
    CONTADOR                        INTEGER NOT NULL,
    ORDEM                           INTEGER NOT NULL,
    VAL_COFINS                      NUMERIC(15,2),
    VAL_DESCONTO                    NUMERIC(15,2),
    VAL_DESCONTO_FRANQUIA           NUMERIC(15,2),
    VAL_DEVERIA                     NUMERIC(15,2),
    VAL_ICMS                        NUMERIC(15,2),
    VAL_PIS                         NUMERIC(15,2),
    VAL_REAL_TOTAL                  NUMERIC(15,2),
    CONSTRAINT PK_FAT_MOVIMENTO_SERVICO PRIMARY KEY (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM)
);

CREATE TABLE FAT_MOVIMENTO_VEICULO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    NUMERO_NOTA_FISCAL              INTEGER NOT NULL,
    SERIE_NOTA_FISCAL               VARCHAR(5) NOT NULL,
    TIPO_TRANSACAO                  VARCHAR(5) NOT NULL,
    CONTADOR                        INTEGER NOT NULL,
    ORDEM                           INTEGER NOT NULL,
    CODFISCAL_OPERACAO              INTEGER,
    CODTRIBUTACAO_VEICULO           INTEGER,
    ID_REQUISICAO_VENDA             BIGINT,
    PENDENTE_ICA                    VARCHAR(1)
        CONSTRAINT FATMOVVEI_PENICA_CK CHECK (PENDENTE_ICA IN ('S', 'N')),
    VAL_COFINS                      NUMERIC(15,2),
    VAL_CUSTO                       NUMERIC(15,2),
    VAL_DESCONTO                    NUMERIC(15,2),
    VAL_DEVERIA                     NUMERIC(15,2),
    VAL_ENCARGOS_FINANCEIROS        NUMERIC(15,2),
    VAL_FRETE                       NUMERIC(15,2),
    VAL_ICMS                        NUMERIC(15,2),
    VAL_OPCIONAIS                   NUMERIC(15,2),
    VAL_PIS                         NUMERIC(15,2),
    VAL_SEGURO                      NUMERIC(15,2),
    VAL_TOTAL                       NUMERIC(15,2),
    VEICULO                         VARCHAR(20),
    CONSTRAINT PK_FAT_MOVIMENTO_VEICULO PRIMARY KEY (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, ORDEM)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE FAT_NFE_DOWNLOAD (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    CHAVE_NFE                       VARCHAR(44) NOT NULL,
    CNPJ_EMITENTE                   VARCHAR(18),
    DT_EMISSAO                      TIMESTAMP,
    IE_EMITENTE                     VARCHAR(20),
    NFE_DOWNLOAD                    VARCHAR(1),
    NRO_DOCUMENTO                   INTEGER,
    NSU                             BIGINT,
    RAZAO_SOCIAL                    VARCHAR(60),
    SERIE_DOCUMENTO                 VARCHAR(5),
    STATUS_DOCTO                    VARCHAR(2),
    VAL_DOCUMENTO                   NUMERIC(15,2),
    CONSTRAINT PK_FAT_NFE_DOWNLOAD PRIMARY KEY (EMPRESA, REVENDA, CHAVE_NFE)
);

-- Surrogate key chosen: ID_NFE_EVENTO, filled from GEN_FAT_NFE_EVENTO when an insert leaves it out.
CREATE TABLE FAT_NFE_EVENTO (
    ID_NFE_EVENTO                   BIGINT NOT NULL,
    CONTADOR                        INTEGER,
    EMPRESA                         INTEGER,
    NUMERO_NOTA_FISCAL              INTEGER,
    REVENDA                         INTEGER,
    SERIE_NOTA_FISCAL               VARCHAR(5),
    TIPO_TRANSACAO                  VARCHAR(5),
    CONSTRAINT PK_FAT_NFE_EVENTO PRIMARY KEY (ID_NFE_EVENTO)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE FAT_NOTAS_VENDEDOR (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    NUMERO_NOTA_FISCAL              INTEGER NOT NULL,
    SERIE_NOTA_FISCAL               VARCHAR(5) NOT NULL,
    TIPO_TRANSACAO                  VARCHAR(5) NOT NULL,
    CONTADOR                        INTEGER NOT NULL,
    VENDEDOR                        INTEGER NOT NULL,
    TIPO_VENDEDOR                   VARCHAR(1),
    CONSTRAINT PK_FAT_NOTAS_VENDEDOR PRIMARY KEY (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR, VENDEDOR)
);

-- Key chosen: the key fields of the data set that maintains the table.
CREATE TABLE FAT_NUMERACAO_LIVROS (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    DTA_LIVRO_DIARIO                TIMESTAMP,
    CONSTRAINT PK_FAT_NUMERACAO_LIVROS PRIMARY KEY (EMPRESA, REVENDA)
);

CREATE TABLE FAT_OPERACAO_CONDICAO (
    EMPRESA                         INTEGER NOT NULL,
    REVENDA                         INTEGER NOT NULL,
    OPERACAO                        INTEGER NOT NULL,
    CONDICAO                        INTEGER NOT NULL,
    CONTADOR                        INTEGER NOT NULL,
    AGENCIA_CHEQUE                  VARCHAR(10),
    BANCO                           INTEGER,
    CAIXA                           INTEGER,
    CODIGO_CMC7_CHEQUE              VARCHAR(40),
    CONTA_CORRENTE_CHEQUE           VARCHAR(20),
    DES_PAGAMENTO                   VARCHAR(60),
    DTA_VENCIMENTO_CHEQUE           TIMESTAMP,
    FAT_NUMCONDICAO                 INTEGER,
    IDENTIFICACAO                   VARCHAR(20),
    NRO_BANCO_CHEQUE                INTEGER,
    NRO_PAC                         VARCHAR(20),
    NUMERO_CHEQUE                   VARCHAR(20),
    NUMERO_PAGAMENTO                INTEGER,
    NUMERO_PARCELAS_CARTAO          INTEGER,
    PRACA_COMPENSACAO               VARCHAR(20),
    PROPRIETARIO_CHEQUE             VARCHAR(60),
    REINTEGRACAO_SEPARADA           VARCHAR(1),
    TAXA_ADMINISTRADORA             NUMERIC(9,4),
    TIPO_OPERACAO                   VARCHAR(2),
    UF_COMPENSACAO                  VARCHAR(2),
    VAL_OPERACAO_CONDICAO           NUMERIC(15,2),
    CONSTRAINT PK_FAT_OPERACAO_CONDICAO PRIMARY KEY (EMPRESA, REVENDA, OPERACAO, CONDICAO, CONTADOR)
);

-- Key taken from how the rows are used: one row per key value.
CREATE TABLE FAT_XMLNFE_RECEBIDO (
    SEQUENCIA                       INTEGER NOT NULL,
    CHAVE_NFE                       VARCHAR(44),
    CNPJ_DESTINATARIO               VARCHAR(18),
    CNPJ_EMISSOR                    VARCHAR(18),
    DTA_EMISSAO                     TIMESTAMP,
    NUMERO_NOTA_FISCAL              INTEGER,
    SERIE_NOTA_FISCAL               VARCHAR(5),
    VAL_NOTA                        NUMERIC(15,2),
    XML_NOTA                        BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_FAT_XMLNFE_RECEBIDO PRIMARY KEY (SEQUENCIA)
);

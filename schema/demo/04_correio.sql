-- Internal mail: a few messages between the demo users (the mailbox is on the "Sistema" menu).
INSERT INTO GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, MENSAGEM, SITUACAO)
    VALUES (CURRENT_TIMESTAMP - 3, 2, 1, 'Fechamento do mês', 'O fechamento de peças está pronto para conferência.', 'L');
INSERT INTO GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, MENSAGEM, SITUACAO)
    VALUES (CURRENT_TIMESTAMP - 1, 3, 1, 'Pedido de peças', 'Chegaram as pastilhas de freio do pedido 1520.', 'N');
INSERT INTO GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, MENSAGEM, SITUACAO)
    VALUES (CURRENT_TIMESTAMP - 2, 1, 2, 'Reunião', 'Reunião com a equipe de vendas amanhã às 9h.', 'N');

-- A first small default catalogue: stages, room-name presets, rubrics, works and materials.
INSERT INTO Steps (title, workCount, uuid, dateUpdate, sort, workSum) VALUES
 ('Демонтаж', 0, '0b7f4c52-1a3e-4e8e-9d0f-3f1c2a9b6d01', '2024-01-01T00:00:00.000', 0, 0),
 ('Черновые работы', 0, '0b7f4c52-1a3e-4e8e-9d0f-3f1c2a9b6d02', '2024-01-01T00:00:00.000', 1, 0),
 ('Чистовые работы', 0, '0b7f4c52-1a3e-4e8e-9d0f-3f1c2a9b6d03', '2024-01-01T00:00:00.000', 2, 0);

INSERT INTO SettingRoom (title, uuid, dateUpdate) VALUES
 ('Кухня', '5d1e2f3a-4b5c-4d6e-8f70-8192a3b4c501', '2024-01-01T00:00:00.000'),
 ('Спальня', '5d1e2f3a-4b5c-4d6e-8f70-8192a3b4c502', '2024-01-01T00:00:00.000'),
 ('Гостиная', '5d1e2f3a-4b5c-4d6e-8f70-8192a3b4c503', '2024-01-01T00:00:00.000'),
 ('Ванная', '5d1e2f3a-4b5c-4d6e-8f70-8192a3b4c504', '2024-01-01T00:00:00.000'),
 ('Коридор', '5d1e2f3a-4b5c-4d6e-8f70-8192a3b4c505', '2024-01-01T00:00:00.000');

INSERT INTO SettingRubric (id, parentId, title, uri, uuid, dateUpdate) VALUES
 (1, 0, 'Сухие смеси', '', '7a6b5c4d-3e2f-4a1b-9c8d-7e6f5a4b3c01', '2024-01-01T00:00:00.000'),
 (2, 0, 'Лакокрасочные материалы', '', '7a6b5c4d-3e2f-4a1b-9c8d-7e6f5a4b3c02', '2024-01-01T00:00:00.000');

INSERT INTO SettingMaterial (id, rubricId, stock, measurement, title, uri, unit, brand, breadcrumbs, count, price, uuid, dateUpdate, code, version) VALUES
 (1, 1, 0, 4, 'Штукатурка гипсовая, 30 кг', '', 'мешок', '', '', 1, 450, '9c8b7a6d-5e4f-4a3b-8c2d-1e0f9a8b7c01', '2024-01-01T00:00:00.000', '', 0),
 (2, 2, 0, 6, 'Краска интерьерная, 10 л', '', 'ведро', '', '', 1, 2900, '9c8b7a6d-5e4f-4a3b-8c2d-1e0f9a8b7c02', '2024-01-01T00:00:00.000', '', 0);

INSERT INTO SettingWork (id, title, type, applicability, measurement, isTop, sill, isDefault, price, isGroup, step, uuid, dateUpdate, priceExec, materialCount, worksCount, version, isEdited, applicability_uuid) VALUES
 (1, 'Штукатурка стен', 0, 1, 1, 1, 0, 1, 450, 0, 2, 'e1d2c3b4-a596-4788-9a0b-1c2d3e4f5a01', '2024-01-01T00:00:00.000', 350, 1, 0, 0, 0, 'b48ceecb-8e2c-41d5-addc-c998aab56601'),
 (2, 'Покраска стен', 0, 1, 1, 1, 0, 1, 250, 0, 3, 'e1d2c3b4-a596-4788-9a0b-1c2d3e4f5a02', '2024-01-01T00:00:00.000', 180, 1, 0, 0, 0, 'b48ceecb-8e2c-41d5-addc-c998aab56601'),
 (3, 'Покраска потолка', 0, 0, 1, 1, 0, 1, 300, 0, 3, 'e1d2c3b4-a596-4788-9a0b-1c2d3e4f5a03', '2024-01-01T00:00:00.000', 220, 1, 0, 0, 0, 'cfc01ef0-9c95-4c56-8e33-597514b702a3'),
 (4, 'Демонтаж напольного покрытия', 0, 2, 1, 1, 0, 1, 150, 0, 1, 'e1d2c3b4-a596-4788-9a0b-1c2d3e4f5a04', '2024-01-01T00:00:00.000', 110, 0, 0, 0, 0, 'e38f0a03-2956-4e72-81b6-c6fbca3d7b1c'),
 (5, 'Установка межкомнатной двери', 0, 3, 2, 1, 0, 1, 3500, 0, 3, 'e1d2c3b4-a596-4788-9a0b-1c2d3e4f5a05', '2024-01-01T00:00:00.000', 2600, 0, 0, 0, 0, 'ccb13e30-e580-4f0c-be2d-24f316fffc94');

INSERT INTO SettingWorkMaterial (settingWork, settingMaterial, consumption, unit, uuid, dateUpdate) VALUES
 (1, 1, 0.3, 1, 'f0e1d2c3-b4a5-4697-8a8b-9c0d1e2f3a01', '2024-01-01T00:00:00.000'),
 (2, 2, 0.02, 1, 'f0e1d2c3-b4a5-4697-8a8b-9c0d1e2f3a02', '2024-01-01T00:00:00.000'),
 (3, 2, 0.02, 1, 'f0e1d2c3-b4a5-4697-8a8b-9c0d1e2f3a03', '2024-01-01T00:00:00.000');

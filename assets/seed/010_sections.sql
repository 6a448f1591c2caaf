-- The nine built-in sections with their quantity-kind maps.
INSERT INTO SettingApplicability (uuid, title, dateUpdate, count, sort, calc) VALUES
 ('cfc01ef0-9c95-4c56-8e33-597514b702a3', 'Потолок', '2024-01-01T00:00:00.000', 0, 0, '{"0": "ceil_perimeter", "1": "ceil_area", "4": "ceil_thickness"}'),
 ('b48ceecb-8e2c-41d5-addc-c998aab56601', 'Стены', '2024-01-01T00:00:00.000', 0, 1, '{"0": "wall_perimeter", "1": "wall_area", "4": "wall_thickness"}'),
 ('e38f0a03-2956-4e72-81b6-c6fbca3d7b1c', 'Пол', '2024-01-01T00:00:00.000', 0, 2, '{"0": "floor_perimeter", "1": "floor_area", "4": "floor_thickness"}'),
 ('ccb13e30-e580-4f0c-be2d-24f316fffc94', 'Двери', '2024-01-01T00:00:00.000', 0, 3, '{"0": "hole_door_perimeter", "1": "hole_door_area", "2": "door_count"}'),
 ('a4060e75-04b7-40b1-87c3-5353b186a26c', 'Окна', '2024-01-01T00:00:00.000', 0, 4, '{"0": "window_perimeter", "1": "window_area", "2": "window_count"}'),
 ('6ff34c75-5029-4977-aea7-b537a8c72ac1', 'Сантехника', '2024-01-01T00:00:00.000', 0, 5, '{"0": "count", "1": "count"}'),
 ('4f78fc83-12fa-46f9-a7ef-be955ed5701e', 'Электрика', '2024-01-01T00:00:00.000', 0, 6, '{"0": "count", "1": "count"}'),
 ('47d4f28a-9477-433d-bb3e-a47e15e94ae2', 'Вентиляция', '2024-01-01T00:00:00.000', 0, 7, '{"0": "count", "1": "count"}'),
 ('115e6d20-5ea2-4c98-b7eb-c96aff240b14', 'Прочие работы', '2024-01-01T00:00:00.000', 0, 8, '{"0": "count", "1": "count"}');

INSERT INTO SettingWorkRubric (title, uuid) VALUES
 ('Потолок', 'cfc01ef0-9c95-4c56-8e33-597514b702a3'), ('Стены', 'b48ceecb-8e2c-41d5-addc-c998aab56601'),
 ('Пол', 'e38f0a03-2956-4e72-81b6-c6fbca3d7b1c'), ('Двери', 'ccb13e30-e580-4f0c-be2d-24f316fffc94'),
 ('Окна', 'a4060e75-04b7-40b1-87c3-5353b186a26c'), ('Сантехника', '6ff34c75-5029-4977-aea7-b537a8c72ac1'),
 ('Электрика', '4f78fc83-12fa-46f9-a7ef-be955ed5701e'), ('Вентиляция', '47d4f28a-9477-433d-bb3e-a47e15e94ae2'),
 ('Прочие работы', '115e6d20-5ea2-4c98-b7eb-c96aff240b14');

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>about</name>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>версия </source>
        <translation>version </translation>
    </message>
    <message>
        <source>программа чтения новостей</source>
        <translation>a news feed reader</translation>
    </message>
    <message>
        <source>распространяется свободно</source>
        <translation>free to share</translation>
    </message>
    <message>
        <source>Справка по программе</source>
        <translation>Program help</translation>
    </message>
</context>
<context>
    <name>attention</name>
    <message>
        <source>Каналы, требующие внимания</source>
        <translation>Feeds that need attention</translation>
    </message>
    <message>
        <source>Канал</source>
        <translation>Feed</translation>
    </message>
    <message>
        <source>Причина</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>Последняя удачная загрузка</source>
        <translation>Last successful download</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Запросить снова</source>
        <translation>Ask again</translation>
    </message>
    <message>
        <source>Свойства</source>
        <translation>Properties</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>не было</source>
        <translation>never</translation>
    </message>
</context>
<context>
    <name>browse</name>
    <message>
        <source>Экспорт каналов</source>
        <translation>Export feeds</translation>
    </message>
    <message>
        <source>Не удалось записать файл </source>
        <translation>Could not write the file </translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Справка</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Не удалось сохранить список каналов.</source>
        <translation>Could not save the feed list.</translation>
    </message>
    <message>
        <source>в </source>
        <translation>in </translation>
    </message>
    <message>
        <source> канале</source>
        <translation> feed</translation>
    </message>
    <message>
        <source> каналах</source>
        <translation> feeds</translation>
    </message>
    <message>
        <source>Новые записи: </source>
        <translation>New items: </translation>
    </message>
    <message>
        <source> и ещё </source>
        <translation> and more </translation>
    </message>
    <message>
        <source>Заголовок</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Автор</source>
        <translation>Author</translation>
    </message>
    <message>
        <source>Тема</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>Дата</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Ссылка</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>  (Без имени)  </source>
        <translation>  (Untitled)  </translation>
    </message>
    <message>
        <source>Не удалось открыть в браузере:
</source>
        <translation>Could not open in the browser:
</translation>
    </message>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Канал &quot;</source>
        <translation>The feed &quot;</translation>
    </message>
    <message>
        <source>&quot; находится в процессе обновления</source>
        <translation>&quot; is being refreshed</translation>
    </message>
    <message>
        <source>канал не загружен</source>
        <translation>the feed is not downloaded</translation>
    </message>
    <message>
        <source> - канал не загружен</source>
        <translation> - the feed is not downloaded</translation>
    </message>
    <message>
        <source>Готово.</source>
        <translation>Done.</translation>
    </message>
    <message>
        <source>Время ожидания ответа сервера сейчас: </source>
        <translation>Server response timeout now: </translation>
    </message>
    <message>
        <source> с.</source>
        <translation> s.</translation>
    </message>
</context>
<context>
    <name>catalogue</name>
    <message>
        <source>version</source>
        <translation>0.1</translation>
    </message>
</context>
<context>
    <name>commands</name>
    <message>
        <source>&amp;Файл</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Вид</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>&amp;Каналы</source>
        <translation>F&amp;eeds</translation>
    </message>
    <message>
        <source>В&amp;кладки</source>
        <translation>&amp;Tabs</translation>
    </message>
    <message>
        <source>&amp;Избранное</source>
        <translation>&amp;Saved links</translation>
    </message>
    <message>
        <source>&amp;Справка</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;Импорт/Экспорт каналов</source>
        <translation>&amp;Import/Export feeds</translation>
    </message>
    <message>
        <source>&amp;Автоматическое обновление</source>
        <translation>&amp;Automatic refresh</translation>
    </message>
    <message>
        <source>Цвет</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>Импорт/Экспорт</source>
        <translation>Import/Export</translation>
    </message>
    <message>
        <source>Отладка</source>
        <translation>Debugging</translation>
    </message>
    <message>
        <source>Новый канал</source>
        <translation>New feed</translation>
    </message>
    <message>
        <source>Новый каталог</source>
        <translation>New folder</translation>
    </message>
    <message>
        <source>Свойства</source>
        <translation>Properties</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Изменить состояние</source>
        <translation>Change state</translation>
    </message>
    <message>
        <source>Сортировать</source>
        <translation>Sort</translation>
    </message>
    <message>
        <source>Автосвертывание</source>
        <translation>Auto collapse</translation>
    </message>
    <message>
        <source>Убрать отметки</source>
        <translation>Clear marks</translation>
    </message>
    <message>
        <source>&amp;Открыть файл каналов...</source>
        <translation>&amp;Open feed list...</translation>
    </message>
    <message>
        <source>Экспортировать каналы (в OPML)</source>
        <translation>Export feeds (to OPML)</translation>
    </message>
    <message>
        <source>Экспортировать каналы (в OPML) UTF-8</source>
        <translation>Export feeds (to OPML) UTF-8</translation>
    </message>
    <message>
        <source>Экспортировать каналы (в HTML)</source>
        <translation>Export feeds (to HTML)</translation>
    </message>
    <message>
        <source>Импортировать каналы (из OPML)</source>
        <translation>Import feeds (from OPML)</translation>
    </message>
    <message>
        <source>Извлечь ссылки из HTML файла</source>
        <translation>Extract links from an HTML file</translation>
    </message>
    <message>
        <source>Извлечь ссылки из буфера обмена</source>
        <translation>Extract links from the clipboard</translation>
    </message>
    <message>
        <source>Сохранить список каналов</source>
        <translation>Save the feed list</translation>
    </message>
    <message>
        <source>Следующая запись</source>
        <translation>Next item</translation>
    </message>
    <message>
        <source>Предыдущая запись</source>
        <translation>Previous item</translation>
    </message>
    <message>
        <source>Вперед</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>Следующий канал</source>
        <translation>Next feed</translation>
    </message>
    <message>
        <source>Назад</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Предыдущий канал</source>
        <translation>Previous feed</translation>
    </message>
    <message>
        <source>Вернуться к предыдущему</source>
        <translation>Go back to the previous one</translation>
    </message>
    <message>
        <source>Открыть ссылку</source>
        <translation>Open link</translation>
    </message>
    <message>
        <source>Открыть ссылку в браузере</source>
        <translation>Open link in the browser</translation>
    </message>
    <message>
        <source>Открыть все ссылки</source>
        <translation>Open all links</translation>
    </message>
    <message>
        <source>Копировать ссылку</source>
        <translation>Copy link</translation>
    </message>
    <message>
        <source>Копировать ссылку на канал</source>
        <translation>Copy the feed&apos;s link</translation>
    </message>
    <message>
        <source>Показывать список новостей</source>
        <translation>Show the news list</translation>
    </message>
    <message>
        <source>Светлый...</source>
        <translation>Light...</translation>
    </message>
    <message>
        <source>Темный...</source>
        <translation>Dark...</translation>
    </message>
    <message>
        <source>По умолчанию</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>Свернуть</source>
        <translation>Collapse</translation>
    </message>
    <message>
        <source>Свернуть дерево каналов</source>
        <translation>Collapse the feed tree</translation>
    </message>
    <message>
        <source>Развернуть</source>
        <translation>Expand</translation>
    </message>
    <message>
        <source>Развернуть дерево каналов</source>
        <translation>Expand the feed tree</translation>
    </message>
    <message>
        <source>Отметить как прочитанное</source>
        <translation>Mark as read</translation>
    </message>
    <message>
        <source>Отметить как непрочитанное</source>
        <translation>Mark as unread</translation>
    </message>
    <message>
        <source>Пометить звёздочкой</source>
        <translation>Star</translation>
    </message>
    <message>
        <source>Пометить выбранные записи звёздочкой или снять пометку</source>
        <translation>Star the selected items, or take their stars away</translation>
    </message>
    <message>
        <source>Отметить канал как прочитанный</source>
        <translation>Mark feed as read</translation>
    </message>
    <message>
        <source>Отметить прочитанными все записи выбранного канала</source>
        <translation>Mark every item of the selected feed as read</translation>
    </message>
    <message>
        <source>Отметить каталог как прочитанный</source>
        <translation>Mark folder as read</translation>
    </message>
    <message>
        <source>Отметить прочитанными все записи каналов каталога</source>
        <translation>Mark every item of the folder&apos;s feeds as read</translation>
    </message>
    <message>
        <source>Отметить все как прочитанные</source>
        <translation>Mark all as read</translation>
    </message>
    <message>
        <source>Отметить прочитанными все записи всех каналов</source>
        <translation>Mark every item of every feed as read</translation>
    </message>
    <message>
        <source>Следующая непрочитанная запись</source>
        <translation>Next unread item</translation>
    </message>
    <message>
        <source>Перейти к следующей непрочитанной записи</source>
        <translation>Go to the next unread item</translation>
    </message>
    <message>
        <source>Только непрочитанные</source>
        <translation>Unread only</translation>
    </message>
    <message>
        <source>Новая вкладка</source>
        <translation>New tab</translation>
    </message>
    <message>
        <source>Закрыть вкладку</source>
        <translation>Close tab</translation>
    </message>
    <message>
        <source>Закрыть все вкладки</source>
        <translation>Close all tabs</translation>
    </message>
    <message>
        <source>Обновить вкладки</source>
        <translation>Reload tabs</translation>
    </message>
    <message>
        <source>Остановить</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Обновить</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Домой</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>Увеличить шрифт</source>
        <translation>Larger font</translation>
    </message>
    <message>
        <source>Уменьшить шрифт</source>
        <translation>Smaller font</translation>
    </message>
    <message>
        <source>Печать...</source>
        <translation>Print...</translation>
    </message>
    <message>
        <source>Печать страницы</source>
        <translation>Print the page</translation>
    </message>
    <message>
        <source>&amp;Предварительный просмотр...</source>
        <translation>Print pre&amp;view...</translation>
    </message>
    <message>
        <source>Сохранить данные как...</source>
        <translation>Save data as...</translation>
    </message>
    <message>
        <source>Копировать выделенное</source>
        <translation>Copy selection</translation>
    </message>
    <message>
        <source>Открыть в браузере</source>
        <translation>Open in the browser</translation>
    </message>
    <message>
        <source>Показать на отдельной вкладке</source>
        <translation>Show on a tab of its own</translation>
    </message>
    <message>
        <source>Отобразить пункт на вкладке</source>
        <translation>Show the item on a tab</translation>
    </message>
    <message>
        <source>Показывать панель навигации</source>
        <translation>Show the navigation bar</translation>
    </message>
    <message>
        <source>&amp;Выход</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>Обновить канал</source>
        <translation>Refresh feed</translation>
    </message>
    <message>
        <source>Обновить все</source>
        <translation>Refresh all</translation>
    </message>
    <message>
        <source>Обновить все незакачанные</source>
        <translation>Refresh all not yet downloaded</translation>
    </message>
    <message>
        <source>Обновить все сбойные</source>
        <translation>Refresh all failed</translation>
    </message>
    <message>
        <source>Принудительно обновить канал</source>
        <translation>Force refresh of the feed</translation>
    </message>
    <message>
        <source>Остановить все</source>
        <translation>Stop all</translation>
    </message>
    <message>
        <source>Остановить выбранный канал</source>
        <translation>Stop the selected feed</translation>
    </message>
    <message>
        <source>Приостановить обновление каналов</source>
        <translation>Pause refreshing feeds</translation>
    </message>
    <message>
        <source>Продолжить обновление каналов</source>
        <translation>Resume refreshing feeds</translation>
    </message>
    <message>
        <source>Обновить по расписанию сейчас</source>
        <translation>Run the schedule now</translation>
    </message>
    <message>
        <source>Начать обновление</source>
        <translation>Start refreshing</translation>
    </message>
    <message>
        <source>Переформировать загруженные данные </source>
        <translation>Rebuild the downloaded data </translation>
    </message>
    <message>
        <source>Переформировать только устаревшие данные</source>
        <translation>Rebuild only outdated data</translation>
    </message>
    <message>
        <source>Перечитать RSS файл канала</source>
        <translation>Reread the feed&apos;s RSS file</translation>
    </message>
    <message>
        <source>Автономный режим</source>
        <translation>Work offline</translation>
    </message>
    <message>
        <source>Обновлять каналы по расписанию</source>
        <translation>Refresh feeds on schedule</translation>
    </message>
    <message>
        <source>Не обновлять каналы</source>
        <translation>Do not refresh feeds</translation>
    </message>
    <message>
        <source>Обновлять все каналы при запуске</source>
        <translation>Refresh all feeds at start</translation>
    </message>
    <message>
        <source>Использовать прокси</source>
        <translation>Use the proxy</translation>
    </message>
    <message>
        <source>Синхронизировать</source>
        <translation>Sync</translation>
    </message>
    <message>
        <source>Синхронизировать каналы и отметки о прочтении с сервером</source>
        <translation>Sync feeds and read marks with the server</translation>
    </message>
    <message>
        <source>Показать обновленные каналы</source>
        <translation>Show updated feeds</translation>
    </message>
    <message>
        <source>Показать обновленные каналы в отдельном окне</source>
        <translation>Show updated feeds in a window of their own</translation>
    </message>
    <message>
        <source>Вести протокол загрузки</source>
        <translation>Keep the download log</translation>
    </message>
    <message>
        <source>Показать окно отладочной информации...</source>
        <translation>Show the debugging window...</translation>
    </message>
    <message>
        <source>Показать протокол загрузки...</source>
        <translation>Show the download log...</translation>
    </message>
    <message>
        <source>Избранные ссылки...</source>
        <translation>Saved links...</translation>
    </message>
    <message>
        <source>Сохранить ссылку в избранное</source>
        <translation>Save the link</translation>
    </message>
    <message>
        <source>Открыть</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Открыть все</source>
        <translation>Open all</translation>
    </message>
    <message>
        <source>&amp;Открыть все избранные ссылки</source>
        <translation>&amp;Open all saved links</translation>
    </message>
    <message>
        <source>Очистить</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Очистить избранные ссылки</source>
        <translation>Clear saved links</translation>
    </message>
    <message>
        <source>Загрузить избранную ссылку</source>
        <translation>Download the saved link</translation>
    </message>
    <message>
        <source>Загрузить все избранные ссылки</source>
        <translation>Download all saved links</translation>
    </message>
    <message>
        <source>Показать загруженный файл</source>
        <translation>Show the downloaded file</translation>
    </message>
    <message>
        <source>Показать все загруженные файлы</source>
        <translation>Show all downloaded files</translation>
    </message>
    <message>
        <source>Сохранить как...</source>
        <translation>Save as...</translation>
    </message>
    <message>
        <source>Развернуть панель просмотра</source>
        <translation>Enlarge the view</translation>
    </message>
    <message>
        <source>Выйти из развернутого режима</source>
        <translation>Leave the enlarged view</translation>
    </message>
    <message>
        <source>Увеличить шрифт панелей</source>
        <translation>Larger font in the panes</translation>
    </message>
    <message>
        <source>Уменьшить шрифт панелей</source>
        <translation>Smaller font in the panes</translation>
    </message>
    <message>
        <source>Шрифт...</source>
        <translation>Font...</translation>
    </message>
    <message>
        <source>Показывать панель инструментов</source>
        <translation>Show the tool bar</translation>
    </message>
    <message>
        <source>Показывать подписи к кнопкам</source>
        <translation>Show button captions</translation>
    </message>
    <message>
        <source>Сворачивать в область уведомлений</source>
        <translation>Minimise to the notification area</translation>
    </message>
    <message>
        <source>Показать список каналов</source>
        <translation>Show the feed list</translation>
    </message>
    <message>
        <source>Показать RSS файл канала</source>
        <translation>Show the feed&apos;s RSS file</translation>
    </message>
    <message>
        <source>Показать сбойные данные</source>
        <translation>Show the failed data</translation>
    </message>
    <message>
        <source>Показать сбойные данные как RSS</source>
        <translation>Show the failed data as RSS</translation>
    </message>
    <message>
        <source>Копировать сбойные данные</source>
        <translation>Copy the failed data</translation>
    </message>
    <message>
        <source>Показать данные из буфера обмена</source>
        <translation>Show data from the clipboard</translation>
    </message>
    <message>
        <source>Справка</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>О программе...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>&amp;Настройки...</source>
        <translation>&amp;Options...</translation>
    </message>
    <message>
        <source>Поиск в новостях</source>
        <translation>Search the news</translation>
    </message>
    <message>
        <source>Выделить обновленные за сутки</source>
        <translation>Mark feeds updated in the last day</translation>
    </message>
    <message>
        <source>Выделить обновленные сегодня</source>
        <translation>Mark feeds updated today</translation>
    </message>
    <message>
        <source>Подсветка обновленных каналов...</source>
        <translation>Highlight updated feeds...</translation>
    </message>
    <message>
        <source>Запросить снова</source>
        <translation>Ask again</translation>
    </message>
    <message>
        <source>Запросить выбранные каналы ещё раз, и пропавшие тоже</source>
        <translation>Ask for the selected feeds once more, the vanished ones too</translation>
    </message>
    <message>
        <source>Каналы, требующие внимания...</source>
        <translation>Feeds that need attention...</translation>
    </message>
    <message>
        <source>Каналы с ошибками, пропавшие, переехавшие и давно молчащие</source>
        <translation>Feeds with errors, vanished, moved and long silent</translation>
    </message>
    <message>
        <source>Найти на странице</source>
        <translation>Find in page</translation>
    </message>
    <message>
        <source>Развернуть</source>
        <comment>FullScreenAction</comment>
        <translation>Enlarge view</translation>
    </message>
</context>
<context>
    <name>debug</name>
    <message>
        <source>Протокол загрузки</source>
        <translation>Download log</translation>
    </message>
    <message>
        <source>Протокол пуст: запросы и ответы серверов появятся здесь при следующем обновлении каналов.</source>
        <translation>The log is empty: the servers&apos; requests and responses will appear here at the next feed refresh.</translation>
    </message>
</context>
<context>
    <name>extract_feed</name>
    <message>
        <source>Извлечение ссылок</source>
        <translation>Extracting links</translation>
    </message>
    <message>
        <source>Название</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Извлечение ссылок из HTML</source>
        <translation>Extracting links from HTML</translation>
    </message>
</context>
<context>
    <name>feed</name>
    <message>
        <source>Основные свойства</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Расписание</source>
        <translation>Schedule</translation>
    </message>
    <message>
        <source>Авторизация</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>Название:</source>
        <translation>Title:</translation>
    </message>
    <message>
        <source>Описание:</source>
        <translation>Description:</translation>
    </message>
    <message>
        <source>Каталог:</source>
        <translation>Folder:</translation>
    </message>
    <message>
        <source>Выполнять автоматическое обновление</source>
        <translation>Refresh automatically</translation>
    </message>
    <message>
        <source>неизвестно</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>Дней:</source>
        <translation>Days:</translation>
    </message>
    <message>
        <source>Часов:</source>
        <translation>Hours:</translation>
    </message>
    <message>
        <source>Минут:</source>
        <translation>Minutes:</translation>
    </message>
    <message>
        <source>Дата последнего обновления:</source>
        <translation>Last updated:</translation>
    </message>
    <message>
        <source>Имя:</source>
        <translation>User name:</translation>
    </message>
    <message>
        <source>Пароль:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Введите адрес канала.</source>
        <translation>Enter the feed&apos;s address.</translation>
    </message>
    <message>
        <source> - поиск канала...</source>
        <translation> - looking for the feed...</translation>
    </message>
    <message>
        <source>Результат поиска</source>
        <translation>Search result</translation>
    </message>
    <message>
        <source>По этому адресу нет ни канала, ни ссылок на каналы, и на обычных местах сайта (/feed, /rss, /rss.xml, /atom.xml, /index.xml, /feed.xml) каналов тоже нет.</source>
        <translation>There is neither a feed nor links to feeds at this address, and there are no feeds at the site&apos;s usual places (/feed, /rss, /rss.xml, /atom.xml, /index.xml, /feed.xml) either.</translation>
    </message>
    <message>
        <source>Адрес не удалось загрузить: </source>
        <translation>The address could not be downloaded: </translation>
    </message>
    <message>
        <source>
Добавить канал с этим адресом всё равно?</source>
        <translation>
Add a feed with this address anyway?</translation>
    </message>
    <message>
        <source>Хранение</source>
        <translation>Keeping</translation>
    </message>
    <message>
        <source>Новости, ушедшие из канала:</source>
        <translation>Items that left the feed:</translation>
    </message>
    <message>
        <source>Дней или новостей:</source>
        <translation>Days or items:</translation>
    </message>
</context>
<context>
    <name>feeds</name>
    <message>
        <source>вложен глубже </source>
        <translation>is nested deeper than </translation>
    </message>
    <message>
        <source> уровней и не прочитан: такой список, вероятно, испорчен.</source>
        <translation> levels and was not read: such a list is probably damaged.</translation>
    </message>
    <message>
        <source>Файл «</source>
        <translation>The file &quot;</translation>
    </message>
    <message>
        <source>Канала больше нет (410) с </source>
        <translation>Gone (410) since </translation>
    </message>
    <message>
        <source>Ошибки загрузки подряд: </source>
        <translation>Download errors in a row: </translation>
    </message>
    <message>
        <source>Переезжает на </source>
        <translation>Moving to </translation>
    </message>
    <message>
        <source>Переехал с </source>
        <translation>Moved from </translation>
    </message>
    <message>
        <source> на </source>
        <translation> to </translation>
    </message>
    <message>
        <source>Нет новых сообщений с </source>
        <translation>No new items since </translation>
    </message>
    <message>
        <source>
Канала больше нет (410 Gone) с </source>
        <translation>
The feed is gone (410 Gone) since </translation>
    </message>
    <message>
        <source>
Последняя удачная загрузка: </source>
        <translation>
Last successful download: </translation>
    </message>
    <message>
        <source>не было</source>
        <translation>never</translation>
    </message>
    <message>
        <source>, ошибок с тех пор: </source>
        <translation>, errors since: </translation>
    </message>
    <message>
        <source>
Адрес изменён </source>
        <translation>
Address changed on </translation>
    </message>
    <message>
        <source>: с </source>
        <translation>: from </translation>
    </message>
    <message>
        <source>
Сервер переадресует на </source>
        <translation>
The server redirects to </translation>
    </message>
</context>
<context>
    <name>find_bar</name>
    <message>
        <source>Найти на странице:</source>
        <translation>Find in page:</translation>
    </message>
    <message>
        <source>Назад</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>Предыдущее совпадение (Shift+Enter)</source>
        <translation>Previous match (Shift+Enter)</translation>
    </message>
    <message>
        <source>Далее</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Следующее совпадение (Enter)</source>
        <translation>Next match (Enter)</translation>
    </message>
    <message>
        <source>Закрыть (Escape)</source>
        <translation>Close (Escape)</translation>
    </message>
    <message>
        <source>Не найдено</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>%1 из %2</source>
        <translation>%1 of %2</translation>
    </message>
</context>
<context>
    <name>font</name>
    <message>
        <source>Шрифт</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>Цвет...</source>
        <translation>Colour...</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Цвет</source>
        <translation>Colour</translation>
    </message>
</context>
<context>
    <name>highlight</name>
    <message>
        <source>Подсветка каналов</source>
        <translation>Highlighting feeds</translation>
    </message>
    <message>
        <source>Количество дней:</source>
        <translation>Number of days:</translation>
    </message>
</context>
<context>
    <name>import_feed</name>
    <message>
        <source>Импорт каналов из файла OPML</source>
        <translation>Import feeds from an OPML file</translation>
    </message>
    <message>
        <source>Открыть</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Открыть файл OPML</source>
        <translation>Open an OPML file</translation>
    </message>
    <message>
        <source>Вставить</source>
        <translation>Insert</translation>
    </message>
    <message>
        <source>Вставить выбранный канал в список каналов</source>
        <translation>Insert the selected feed into the feed list</translation>
    </message>
    <message>
        <source>Все</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Вставить все каналы в список каналов</source>
        <translation>Insert every feed into the feed list</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Закрыть окно</source>
        <translation>Close the window</translation>
    </message>
</context>
<context>
    <name>items</name>
    <message>
        <source>нет места на диске</source>
        <translation>no space left on the disk</translation>
    </message>
    <message>
        <source>только для чтения</source>
        <translation>read-only</translation>
    </message>
    <message>
        <source>нет прав</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>файл нельзя открыть</source>
        <translation>the file cannot be opened</translation>
    </message>
    <message>
        <source>Хранилище новостей </source>
        <translation>The news store </translation>
    </message>
    <message>
        <source> было повреждено. Оно создано заново из сохранённых каналов</source>
        <translation> was damaged. It has been made anew from the saved feeds</translation>
    </message>
    <message>
        <source>; копию повреждённого файла сохранить не удалось.</source>
        <translation>; the damaged file could not be copied.</translation>
    </message>
    <message>
        <source>, повреждённый файл сохранён как </source>
        <translation>, the damaged file is kept as </translation>
    </message>
    <message>
        <source> записано более новой версией программы. Оно оставлено как есть; до выхода новости хранятся только в памяти.</source>
        <translation> was written by a newer version of the program. It is left as it is; until you quit, news is kept in memory only.</translation>
    </message>
    <message>
        <source>В хранилище новостей </source>
        <translation>The news store </translation>
    </message>
    <message>
        <source> нельзя записать (</source>
        <translation> cannot be written (</translation>
    </message>
    <message>
        <source>). До выхода новости хранятся только в памяти.</source>
        <translation>). Until you quit, news is kept in memory only.</translation>
    </message>
    <message>
        <source>на его месте папка</source>
        <translation>a folder stands in its place</translation>
    </message>
    <message>
        <source>Указатель поиска в хранилище новостей был повреждён и строится заново из сохранённых новостей; пока он строится, поиск идёт без него, медленнее.</source>
        <translation>The search index of the item store was damaged and is being rebuilt from the kept items; until it is ready, searches run without it, more slowly.</translation>
    </message>
    <message>
        <source>В запросе нет ни одного слова.</source>
        <translation>The query holds no word to look for.</translation>
    </message>
    <message>
        <source>В запросе только слова с минусом: нужно хотя бы одно слово, которое ищется.</source>
        <translation>Every word of the query has a minus: at least one word to look for is needed.</translation>
    </message>
    <message>
        <source>Запрос слишком длинный.</source>
        <translation>The query is too long.</translation>
    </message>
</context>
<context>
    <name>links</name>
    <message>
        <source>Избранное</source>
        <translation>Saved links</translation>
    </message>
    <message>
        <source>Удалить ссылку</source>
        <translation>Delete link</translation>
    </message>
    <message>
        <source>Вставить ссылку из буфера обмена</source>
        <translation>Paste a link from the clipboard</translation>
    </message>
    <message>
        <source>Панель инструментов</source>
        <translation>Tool bar</translation>
    </message>
    <message>
        <source>&amp;Файл</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>Открыть...</source>
        <translation>Open...</translation>
    </message>
    <message>
        <source>Сохранить</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>&amp;Закрыть</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>&amp;Ссылки</source>
        <translation>&amp;Links</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Копировать ссылку</source>
        <translation>Copy link</translation>
    </message>
    <message>
        <source>Копировать все ссылки</source>
        <translation>Copy all links</translation>
    </message>
    <message>
        <source>Ссылка не добавлена: сохранять можно только адреса http:// и https://.</source>
        <translation>The link was not added: only http:// and https:// addresses can be saved.</translation>
    </message>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Ссылка сейчас загружается. Удалите её, когда загрузка закончится.</source>
        <translation>The link is being downloaded. Delete it when the download is over.</translation>
    </message>
    <message>
        <source>Удалить все ссылки?</source>
        <translation>Delete all links?</translation>
    </message>
    <message>
        <source>Подтверждение</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>Не удалось записать файл </source>
        <translation>Could not write the file </translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Сохранить как...</source>
        <translation>Save as...</translation>
    </message>
    <message>
        <source>Не удалось прочитать файл </source>
        <translation>Could not read the file </translation>
    </message>
    <message>
        <source>. Ссылки остались прежними.</source>
        <translation>. The links stay as they were.</translation>
    </message>
    <message>
        <source>Не удалось сохранить избранные ссылки в файл </source>
        <translation>Could not save the links to the file </translation>
    </message>
</context>
<context>
    <name>log</name>
    <message>
        <source>Всего загружено: </source>
        <translation>Downloaded in all: </translation>
    </message>
    <message>
        <source> байт</source>
        <translation> bytes</translation>
    </message>
</context>
<context>
    <name>manage</name>
    <message>
        <source>Извлечь ссылки из HTML файла</source>
        <translation>Extract links from an HTML file</translation>
    </message>
    <message>
        <source>Не удалось прочитать файл </source>
        <translation>Could not read the file </translation>
    </message>
    <message>
        <source>Результат поиска</source>
        <translation>Search result</translation>
    </message>
    <message>
        <source>Ссылки на каналы RSS не найдены</source>
        <translation>No links to RSS feeds found</translation>
    </message>
    <message>
        <source>Адрес канала должен начинаться с http:// или https://.</source>
        <translation>A feed&apos;s address must start with http:// or https://.</translation>
    </message>
    <message>
        <source>&quot; - не адрес канала. Введите адрес вида https://example.com/rss.</source>
        <translation>&quot; is not a feed address. Type an address like https://example.com/rss.</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>неизвестно</source>
        <translation>unknown</translation>
    </message>
    <message>
        <source>Новый канал</source>
        <translation>New feed</translation>
    </message>
    <message>
        <source>Новый каталог</source>
        <translation>New folder</translation>
    </message>
    <message>
        <source>Канал: </source>
        <translation>Feed: </translation>
    </message>
    <message>
        <source>с таким адресом уже есть в списке. </source>
        <translation>with this address is already in the list. </translation>
    </message>
    <message>
        <source>Добавить канал?</source>
        <translation>Add the feed?</translation>
    </message>
    <message>
        <source>Подтверждение</source>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>&quot; - неверное число.</source>
        <translation>&quot; is not a valid number.</translation>
    </message>
    <message>
        <source>Список каналов не сохранен.</source>
        <translation>The feed list was not saved.</translation>
    </message>
    <message>
        <source>Свойства канала</source>
        <translation>Feed properties</translation>
    </message>
    <message>
        <source>Свойства каталога</source>
        <translation>Folder properties</translation>
    </message>
    <message>
        <source>ссылку</source>
        <translation>entry</translation>
    </message>
    <message>
        <source>ссылки</source>
        <translation>entries</translation>
    </message>
    <message>
        <source>ссылок</source>
        <translation>entries</translation>
    </message>
    <message>
        <source>Удалить ссылку: </source>
        <translation>Delete </translation>
    </message>
    <message>
        <source>Удалить </source>
        <translation>Delete </translation>
    </message>
    <message>
        <source>и еще </source>
        <translation>and more </translation>
    </message>
    <message>
        <source>Канал загружается. Остановите загрузку и повторите удаление.</source>
        <translation>The feed is downloading. Stop the download and delete again.</translation>
    </message>
    <message>
        <source>Открыть файл каналов</source>
        <translation>Open a feed list</translation>
    </message>
    <message>
        <source>Список каналов можно сменить, когда закончится обновление каналов.</source>
        <translation>The feed list can be changed once the feeds are refreshed.</translation>
    </message>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Не удалось сохранить список каналов </source>
        <translation>Could not save the feed list </translation>
    </message>
    <message>
        <source>Список каналов прочитан не полностью.</source>
        <translation>The feed list was not read whole.</translation>
    </message>
    <message>
        <source>Экспорт каналов</source>
        <translation>Export feeds</translation>
    </message>
    <message>
        <source>Не удалось записать файл </source>
        <translation>Could not write the file </translation>
    </message>
    <message>
        <source>Список каналов сохранен.</source>
        <translation>The feed list was saved.</translation>
    </message>
    <message>
        <source>Ошибка.</source>
        <translation>Error.</translation>
    </message>
    <message>
        <source>По адресу </source>
        <translation>At </translation>
    </message>
    <message>
        <source> нет ни канала, ни ссылок на каналы, и на обычных местах сайта (/feed, /rss, /rss.xml, /atom.xml, /index.xml, /feed.xml) каналов тоже нет.</source>
        <translation> there is neither a feed nor links to feeds, and there are no feeds at the site&apos;s usual places (/feed, /rss, /rss.xml, /atom.xml, /index.xml, /feed.xml) either.</translation>
    </message>
    <message>
        <source>Не удалось загрузить </source>
        <translation>Could not download </translation>
    </message>
    <message>
        <source>Введите адрес канала.</source>
        <translation>Enter the feed&apos;s address.</translation>
    </message>
    <message>
        <source>Показать вместо списка каналов «</source>
        <translation>Show, instead of the feed list &quot;</translation>
    </message>
    <message>
        <source>» список из файла «</source>
        <translation>&quot;, the list from the file &quot;</translation>
    </message>
    <message>
        <source>»? Текущий список останется в своём файле, а выбранный будет открываться и при следующих запусках.</source>
        <translation>&quot;? The current list stays in its file, and the chosen one will also open at the next starts.</translation>
    </message>
    <message>
        <source>Не удалось запомнить выбранный список каналов для следующего запуска.</source>
        <translation>Could not remember the chosen feed list for the next start.</translation>
    </message>
    <message>
        <source>Сохранить помеченные записи</source>
        <translation>Keep the starred items</translation>
    </message>
</context>
<context>
    <name>net</name>
    <message>
        <source>Загрузка...</source>
        <translation>Downloading...</translation>
    </message>
    <message>
        <source>Канал не обновлялся.</source>
        <translation>The feed has not changed.</translation>
    </message>
    <message>
        <source>Обновлено. (%1 байт).</source>
        <translation>Updated. (%1 bytes).</translation>
    </message>
    <message>
        <source>Ошибка загрузки.</source>
        <translation>Download failed.</translation>
    </message>
    <message>
        <source>Нет данных.</source>
        <translation>No data.</translation>
    </message>
    <message>
        <source>Сбойные данные.</source>
        <translation>Broken data.</translation>
    </message>
    <message>
        <source>404 - Not Found.</source>
        <translation>404 - Not Found.</translation>
    </message>
    <message>
        <source>Сервер просит не запрашивать канал до %1.</source>
        <translation>The server asks not to request the feed before %1.</translation>
    </message>
    <message>
        <source>Заголовок канала: </source>
        <translation>Feed title: </translation>
    </message>
    <message>
        <source>Дата последнего обновления: </source>
        <translation>Last updated: </translation>
    </message>
    <message>
        <source>Размер отправленных запросов: </source>
        <translation>Requests sent: </translation>
    </message>
    <message>
        <source> байт</source>
        <translation> bytes</translation>
    </message>
    <message>
        <source>Размер полученных заголовков: </source>
        <translation>Headers received: </translation>
    </message>
    <message>
        <source>Объем отправленных данных: </source>
        <translation>Data sent: </translation>
    </message>
    <message>
        <source>Объем полученных данных: </source>
        <translation>Data received: </translation>
    </message>
    <message>
        <source>Скорость загрузки: </source>
        <translation>Download speed: </translation>
    </message>
    <message>
        <source> байт/с</source>
        <translation> bytes/s</translation>
    </message>
    <message>
        <source>Длительность соединения: </source>
        <translation>Connection time: </translation>
    </message>
    <message>
        <source> секунд</source>
        <translation> seconds</translation>
    </message>
    <message>
        <source>Количество переадресаций: </source>
        <translation>Redirects: </translation>
    </message>
    <message>
        <source>Документ оборван, прежний был целым: он и остаётся.</source>
        <translation>The document is cut short and the old one was whole: the old one stays.</translation>
    </message>
    <message>
        <source>Проверка заголовка пропущена: канал ещё не загружался.</source>
        <translation>Header check skipped: the feed was never downloaded.</translation>
    </message>
    <message>
        <source>Запрос GET...</source>
        <translation>GET request...</translation>
    </message>
    <message>
        <source>Сервер запросил пароль открытым текстом по http; общий пароль отправляется только по https.</source>
        <translation>The server asked for a password in clear text over http; the shared password is sent only over https.</translation>
    </message>
    <message>
        <source>Запрос HEAD...</source>
        <translation>HEAD request...</translation>
    </message>
    <message>
        <source>Ответ от прокси-сервера UserGate. Загрузка будет остановлена.</source>
        <translation>Answer from a UserGate proxy server. The download stops.</translation>
    </message>
    <message>
        <source>ETag не изменялся, загрузка будет остановлена.</source>
        <translation>The ETag has not changed, the download stops.</translation>
    </message>
    <message>
        <source>ETag в заголовке не найден.</source>
        <translation>No ETag in the header.</translation>
    </message>
    <message>
        <source>Last-Modified в заголовке не найден.</source>
        <translation>No Last-Modified in the header.</translation>
    </message>
    <message>
        <source>Ошибка при проверке Last-Modified в заголовке.</source>
        <translation>Error checking Last-Modified in the header.</translation>
    </message>
    <message>
        <source>Last-Modified старый, загрузка будет остановлена.</source>
        <translation>Last-Modified is old, the download stops.</translation>
    </message>
    <message>
        <source>Данные в формате HTML.</source>
        <translation>The data is HTML.</translation>
    </message>
    <message>
        <source>Готово.</source>
        <translation>Done.</translation>
    </message>
    <message>
        <source>Загрузка.</source>
        <translation>Downloading.</translation>
    </message>
    <message>
        <source>Задайте параметры сервера в настройках прокси.</source>
        <translation>Set the server in the proxy options.</translation>
    </message>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Чтение файлов RSS с диска</source>
        <translation>Reading RSS files from disk</translation>
    </message>
    <message>
        <source>Готово</source>
        <translation>Done</translation>
    </message>
    <message>
        <source> из </source>
        <translation> of </translation>
    </message>
    <message>
        <source>Ошибка HTTP %1.</source>
        <translation>HTTP error %1.</translation>
    </message>
    <message>
        <source>Документ слишком сложен для разбора.</source>
        <translation>The document is too complex to read.</translation>
    </message>
    <message>
        <source>Сервер не ответил вовремя.</source>
        <translation>The server did not answer in time.</translation>
    </message>
    <message>
        <source>Сервер не ответил за %1 с.</source>
        <translation>The server did not answer within %1 s.</translation>
    </message>
    <message>
        <source>Не удалось соединиться с сервером.</source>
        <translation>Could not connect to the server.</translation>
    </message>
    <message>
        <source>Неверный адрес.</source>
        <translation>Bad address.</translation>
    </message>
    <message>
        <source>Сервер не найден.</source>
        <translation>Server not found.</translation>
    </message>
    <message>
        <source>Прокси-сервер не найден.</source>
        <translation>Proxy server not found.</translation>
    </message>
    <message>
        <source>Прокси-сервер отказал в соединении.</source>
        <translation>The proxy server refused the connection.</translation>
    </message>
    <message>
        <source>Сертификат сервера не прошёл проверку.</source>
        <translation>The server&apos;s certificate failed verification.</translation>
    </message>
    <message>
        <source>Не удалось установить защищённое соединение.</source>
        <translation>Could not set up a secure connection.</translation>
    </message>
    <message>
        <source>Ошибка сертификата защищённого соединения.</source>
        <translation>Certificate error of the secure connection.</translation>
    </message>
    <message>
        <source>Слишком много перенаправлений.</source>
        <translation>Too many redirects.</translation>
    </message>
    <message>
        <source>Сервер закрыл соединение, ничего не ответив.</source>
        <translation>The server closed the connection without an answer.</translation>
    </message>
    <message>
        <source>Соединение с сервером прервалось.</source>
        <translation>The connection to the server broke off.</translation>
    </message>
    <message>
        <source>Сервер ответил не по протоколу HTTP.</source>
        <translation>The server did not answer in HTTP.</translation>
    </message>
    <message>
        <source>Сервер прислал повреждённые сжатые данные.</source>
        <translation>The server sent damaged compressed data.</translation>
    </message>
    <message>
        <source>Сервер отказал в доступе.</source>
        <translation>The server denied access.</translation>
    </message>
    <message>
        <source>Загрузка прервана.</source>
        <translation>Download broken off.</translation>
    </message>
    <message>
        <source>Ошибка сети (код %1).</source>
        <translation>Network error (code %1).</translation>
    </message>
    <message>
        <source>Ответ сервера слишком велик.</source>
        <translation>The server&apos;s answer is too large.</translation>
    </message>
    <message>
        <source>Документ больше %1 МБ.</source>
        <translation>The document is larger than %1 MB.</translation>
    </message>
    <message>
        <source>Не удалось записать документ: %1.</source>
        <translation>Could not write the document: %1.</translation>
    </message>
    <message>
        <source>Не удалось записать страницу: %1.</source>
        <translation>Could not write the page: %1.</translation>
    </message>
    <message>
        <source>нет места на диске</source>
        <translation>no room on the disk</translation>
    </message>
    <message>
        <source>нет прав на запись</source>
        <translation>no permission to write</translation>
    </message>
    <message>
        <source>диск доступен только для чтения</source>
        <translation>the disk is read-only</translation>
    </message>
    <message>
        <source>папки нет</source>
        <translation>the folder is missing</translation>
    </message>
    <message>
        <source>на месте папки файл</source>
        <translation>a file where the folder should be</translation>
    </message>
    <message>
        <source>на месте файла папка</source>
        <translation>a folder where the file should be</translation>
    </message>
    <message>
        <source>слишком длинное имя файла</source>
        <translation>the file name is too long</translation>
    </message>
    <message>
        <source>файл слишком велик</source>
        <translation>the file is too large</translation>
    </message>
    <message>
        <source>ошибка ввода-вывода</source>
        <translation>input/output error</translation>
    </message>
    <message>
        <source>открыто слишком много файлов</source>
        <translation>too many open files</translation>
    </message>
    <message>
        <source>ошибка %1</source>
        <translation>error %1</translation>
    </message>
    <message>
        <source>Канала больше нет (410 Gone) с </source>
        <translation>The feed is gone (410 Gone) since </translation>
    </message>
    <message>
        <source>Адрес канала изменён: с </source>
        <translation>The feed&apos;s address has changed: from </translation>
    </message>
    <message>
        <source> на </source>
        <translation> to </translation>
    </message>
    <message>
        <source>Новости не записаны в хранилище </source>
        <translation>The news was not written to the store </translation>
    </message>
    <message>
        <source>: они будут записаны со следующими.</source>
        <translation>: it will be written with the next.</translation>
    </message>
    <message>
        <source>Постоянная переадресация на </source>
        <translation>Permanent redirect to </translation>
    </message>
    <message>
        <source>Ошибка HTTP </source>
        <translation>HTTP error </translation>
    </message>
</context>
<context>
    <name>options</name>
    <message>
        <source>Автоматически</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>Язык интерфейса</source>
        <translation>Interface language</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Оформление</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>Сеть</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>Дополнительно</source>
        <translation>More</translation>
    </message>
    <message>
        <source>Синхронизация</source>
        <translation>Sync</translation>
    </message>
    <message>
        <source>Файл шаблона отображения:</source>
        <translation>Page template file:</translation>
    </message>
    <message>
        <source>загружать цвета окон из шаблона</source>
        <translation>take the window colours from the template</translation>
    </message>
    <message>
        <source>Файл стилей CSS (опционально):</source>
        <translation>CSS style sheet (optional):</translation>
    </message>
    <message>
        <source>Шрифты</source>
        <translation>Fonts</translation>
    </message>
    <message>
        <source>Список каналов...</source>
        <translation>Feed list...</translation>
    </message>
    <message>
        <source>Список новостей...</source>
        <translation>News list...</translation>
    </message>
    <message>
        <source>Использовать прокси-сервер</source>
        <translation>Use a proxy server</translation>
    </message>
    <message>
        <source>Адрес:</source>
        <translation>Address:</translation>
    </message>
    <message>
        <source>Порт:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Имя:</source>
        <translation>User name:</translation>
    </message>
    <message>
        <source>Пароль:</source>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Авторизация</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>Прерывать закачку, если канал не изменялся</source>
        <translation>Stop the download when the feed has not changed</translation>
    </message>
    <message>
        <source>Обновлять каналы по расписанию</source>
        <translation>Refresh feeds on schedule</translation>
    </message>
    <message>
        <source>Количество потоков загрузки:</source>
        <translation>Downloads at once:</translation>
    </message>
    <message>
        <source>Максимальное время ожидания загрузки (секунд):</source>
        <translation>Longest wait for a download (seconds):</translation>
    </message>
    <message>
        <source>Минимизировать программу при запуске</source>
        <translation>Minimise the program at start</translation>
    </message>
    <message>
        <source>Минимизировать при закрытии</source>
        <translation>Minimise on close</translation>
    </message>
    <message>
        <source>Отображать список новостей (F8)</source>
        <translation>Show the news list (F8)</translation>
    </message>
    <message>
        <source>Отображать список новостей в полноэкранном режиме</source>
        <translation>Show the news list in the enlarged view</translation>
    </message>
    <message>
        <source>Автоматически сортировать список новостей по дате</source>
        <translation>Sort the news list by date</translation>
    </message>
    <message>
        <source>Отображать колонки в списке новостей:</source>
        <translation>Columns of the news list:</translation>
    </message>
    <message>
        <source>Автор</source>
        <translation>Author</translation>
    </message>
    <message>
        <source>Тема</source>
        <translation>Category</translation>
    </message>
    <message>
        <source>Дата</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Открывать ссылки в браузере</source>
        <translation>Open links in the browser</translation>
    </message>
    <message>
        <source>Сообщать о новых записях, когда окно неактивно</source>
        <translation>Tell of new items while the window is inactive</translation>
    </message>
    <message>
        <source>Масштабировать окна программы, %</source>
        <translation>Scale of the program&apos;s windows, %</translation>
    </message>
    <message>
        <source>(может потребоваться перезапуск программы)</source>
        <translation>(the program may need a restart)</translation>
    </message>
    <message>
        <source>Путь к файлам RSS:</source>
        <translation>RSS files in:</translation>
    </message>
    <message>
        <source>Путь к файлам HTML:</source>
        <translation>HTML files in:</translation>
    </message>
    <message>
        <source>Путь к файлу каналов OPML:</source>
        <translation>OPML feed list file:</translation>
    </message>
    <message>
        <source>Синхронизировать с сервером Tiny Tiny RSS</source>
        <translation>Sync with a Tiny Tiny RSS server</translation>
    </message>
    <message>
        <source>Адрес сервера:</source>
        <translation>Server address:</translation>
    </message>
    <message>
        <source>Логин:</source>
        <translation>Login:</translation>
    </message>
    <message>
        <source>Проверить</source>
        <translation>Check</translation>
    </message>
    <message>
        <source>Каналы и отметки о прочтении сверяются с сервером при запуске, после каждого обновления и по команде «Синхронизировать».</source>
        <translation>Feeds and read marks are compared with the server at start, after each refresh and on &quot;Sync&quot;.</translation>
    </message>
    <message>
        <source>Пароль будет передаваться по сети незашифрованным: адрес начинается с http://, а не с https://.</source>
        <translation>The password would travel unencrypted: the address starts with http://, not https://.</translation>
    </message>
    <message>
        <source>Проверка...</source>
        <translation>Checking...</translation>
    </message>
    <message>
        <source>Соединение установлено: уровень API %1, каналов на сервере: %2.</source>
        <translation>Connected: API level %1, feeds on the server: %2.</translation>
    </message>
    <message>
        <source>Открыть</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>Изменения вступят в силу только после повторного
чтения каналов</source>
        <translation>The change takes effect only when the feeds
are read again</translation>
    </message>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Выберите папку:</source>
        <translation>Choose a folder:</translation>
    </message>
    <message>
        <source>от </source>
        <translation>from </translation>
    </message>
    <message>
        <source> до </source>
        <translation> to </translation>
    </message>
    <message>
        <source>Масштаб окон программы: введите целое число </source>
        <translation>Scale of the program&apos;s windows: type a whole number </translation>
    </message>
    <message>
        <source>Количество потоков загрузки: введите целое число </source>
        <translation>Downloads at once: type a whole number </translation>
    </message>
    <message>
        <source>Максимальное время ожидания загрузки: введите целое число секунд </source>
        <translation>Longest wait for a download: type a whole number of seconds </translation>
    </message>
    <message>
        <source>Порт прокси-сервера: введите целое число </source>
        <translation>Proxy server port: type a whole number </translation>
    </message>
    <message>
        <source>Синхронизация: укажите адрес сервера.</source>
        <translation>Sync: give the server&apos;s address.</translation>
    </message>
    <message>
        <source>Синхронизация: адрес сервера должен начинаться с http:// или https://.</source>
        <translation>Sync: the server&apos;s address must start with http:// or https://.</translation>
    </message>
    <message>
        <source>Синхронизация: в адресе сервера не может быть пробелов.</source>
        <translation>Sync: the server&apos;s address cannot hold spaces.</translation>
    </message>
    <message>
        <source>Синхронизация: укажите имя пользователя.</source>
        <translation>Sync: give the user name.</translation>
    </message>
    <message>
        <source>Файл шаблона отображения не найден или не читается: </source>
        <translation>The page template file is missing or unreadable: </translation>
    </message>
    <message>
        <source>Файл </source>
        <translation>The file </translation>
    </message>
    <message>
        <source> не является шаблоном отображения: это не документ XML.</source>
        <translation> is not a page template: it is not an XML document.</translation>
    </message>
    <message>
        <source>Файл стилей не найден или не читается: </source>
        <translation>The style sheet is missing or unreadable: </translation>
    </message>
    <message>
        <source>Не удалось создать папку </source>
        <translation>Could not create the folder </translation>
    </message>
    <message>
        <source> или записать в неё.</source>
        <translation> or write into it.</translation>
    </message>
    <message>
        <source>Укажите файл списка каналов OPML или снимите флажок «Путь к файлу каналов OPML».</source>
        <translation>Give the OPML feed list file or clear the box &quot;OPML feed list file&quot;.</translation>
    </message>
    <message>
        <source>Файл списка каналов не найден или не читается: </source>
        <translation>The feed list file is missing or unreadable: </translation>
    </message>
    <message>
        <source> не является списком каналов OPML.</source>
        <translation> is not an OPML feed list.</translation>
    </message>
    <message>
        <source>Список каналов можно сменить, когда закончится обновление каналов.</source>
        <translation>The feed list can be changed once the feeds are refreshed.</translation>
    </message>
    <message>
        <source>Не удалось сохранить список каналов </source>
        <translation>Could not save the feed list </translation>
    </message>
    <message>
        <source>, поэтому он не заменён.</source>
        <translation>, so it was not replaced.</translation>
    </message>
    <message>
        <source>Не удалось сохранить настройки в файл </source>
        <translation>Could not save the options to the file </translation>
    </message>
    <message>
        <source>Не удалось скопировать файл стилей </source>
        <translation>Could not copy the style sheet </translation>
    </message>
    <message>
        <source> в </source>
        <translation> to </translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Новости, ушедшие из канала:</source>
        <translation>Items that left the feed:</translation>
    </message>
    <message>
        <source>Дней или новостей:</source>
        <translation>Days or items:</translation>
    </message>
</context>
<context>
    <name>paged_dialog</name>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>reading</name>
    <message>
        <source>Orvik RSS Aggregator: непрочитанных </source>
        <translation>Orvik RSS Aggregator: unread </translation>
    </message>
</context>
<context>
    <name>search</name>
    <message>
        <source>Поиск</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Учитывать регистр символов</source>
        <translation>Match case</translation>
    </message>
    <message>
        <source>Искать только в новом</source>
        <translation>Search only new items</translation>
    </message>
    <message>
        <source>Искать только в выделенных каналах</source>
        <translation>Search only the selected feeds</translation>
    </message>
    <message>
        <source>Найти</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Найти:</source>
        <translation>Find:</translation>
    </message>
    <message>
        <source>Совпадений на странице:</source>
        <translation>Matches per page:</translation>
    </message>
    <message>
        <source>Папка поиска</source>
        <translation>Search folder</translation>
    </message>
    <message>
        <source>Название:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Сохранить как папку...</source>
        <translation>Save as folder...</translation>
    </message>
</context>
<context>
    <name>session</name>
    <message>
        <source> Сохранить копию файла не удалось, поэтому программа не будет записывать его поверх.</source>
        <translation> A copy of the file could not be kept, so the program will not write over it.</translation>
    </message>
    <message>
        <source> Копия файла в прежнем виде сохранена рядом с ним как </source>
        <translation> A copy of the file as it was is kept beside it as </translation>
    </message>
    <message>
        <source> повреждён и прочитан не целиком. </source>
        <translation> is damaged and was not read whole. </translation>
    </message>
    <message>
        <source>В папку документов каналов </source>
        <translation>The feed documents folder </translation>
    </message>
    <message>
        <source>Загруженные каналы не будут сохранены.</source>
        <translation>Downloaded feeds will not be saved.</translation>
    </message>
    <message>
        <source>В папку страниц каналов </source>
        <translation>The feed pages folder </translation>
    </message>
    <message>
        <source>Страницы каналов не будут обновляться.</source>
        <translation>Feed pages will not be updated.</translation>
    </message>
    <message>
        <source>В папку программы </source>
        <translation>The program folder </translation>
    </message>
    <message>
        <source>Настройки, список каналов и избранное не будут сохранены.</source>
        <translation>Options, the feed list and the saved links will not be saved.</translation>
    </message>
    <message>
        <source> нельзя записать: </source>
        <translation> cannot be written: </translation>
    </message>
    <message>
        <source>Файл настроек </source>
        <translation>The options file </translation>
    </message>
    <message>
        <source> повреждён и прочитан не целиком; недостающие настройки получили значения по умолчанию.</source>
        <translation> is damaged and was not read whole; the missing options took their defaults.</translation>
    </message>
    <message>
        <source> записан в кодировке UTF-16 с символами, которые программа не читает; действуют настройки по умолчанию.</source>
        <translation> is written in UTF-16 with characters the program does not read; the default options apply.</translation>
    </message>
    <message>
        <source>Файл отметок о прочтении </source>
        <translation>The read marks file </translation>
    </message>
    <message>
        <source> повреждён и прочитан не целиком; прочитанные отметки сохранены, остальные сообщения считаются непрочитанными.</source>
        <translation> is damaged and was not read whole; the marks read are kept, the other items count as unread.</translation>
    </message>
    <message>
        <source>Файл списка каналов</source>
        <translation>The feed list file</translation>
    </message>
    <message>
        <source>Прочитано каналов</source>
        <translation>Feeds read</translation>
    </message>
    <message>
        <source>Файл сохранённых ссылок</source>
        <translation>The saved links file</translation>
    </message>
    <message>
        <source>Прочитано ссылок</source>
        <translation>Links read</translation>
    </message>
    <message>
        <source>На месте файла отметок о прочтении </source>
        <translation>In place of the read marks file </translation>
    </message>
    <message>
        <source> не обычный файл (папка, канал, устройство, ссылка в никуда или файл больше гигабайта); отметки не прочитаны и не будут записаны, пока его место не освободится.</source>
        <translation> there is no regular file (a folder, a pipe, a device, a dangling link or a file over a gigabyte); the marks were not read and will not be written until its place is free.</translation>
    </message>
</context>
<context>
    <name>single_instance</name>
    <message>
        <source>Orvik RSS Aggregator уже работает с каталогом %1.
Вторая копия программы не запущена: две копии перезаписывали бы список каналов и настройки друг друга.</source>
        <translation>Orvik RSS Aggregator is already running with the directory %1.
A second copy was not started: two copies would overwrite each other&apos;s feed list and settings.</translation>
    </message>
</context>
<context>
    <name>sync</name>
    <message>
        <source>Не удалось записать состояние синхронизации в каталог программы.</source>
        <translation>Could not write the sync state into the program folder.</translation>
    </message>
    <message>
        <source>Пароль передаётся по сети незашифрованным (http).</source>
        <translation>The password travels unencrypted (http).</translation>
    </message>
    <message>
        <source>Не указан адрес сервера.</source>
        <translation>No server address given.</translation>
    </message>
    <message>
        <source>Синхронизация: вход на сервер</source>
        <translation>Sync: logging in</translation>
    </message>
    <message>
        <source>Синхронизация: каналы</source>
        <translation>Sync: feeds</translation>
    </message>
    <message>
        <source>Синхронизация: новые статьи</source>
        <translation>Sync: new articles</translation>
    </message>
    <message>
        <source>Синхронизация: отметки программы</source>
        <translation>Sync: the program&apos;s marks</translation>
    </message>
    <message>
        <source>Синхронизация: отметки сервера</source>
        <translation>Sync: the server&apos;s marks</translation>
    </message>
    <message>
        <source>Синхронизация завершена</source>
        <translation>Sync done</translation>
    </message>
    <message>
        <source>Неверное имя пользователя или пароль.</source>
        <translation>Wrong user name or password.</translation>
    </message>
    <message>
        <source>Доступ через API выключен в настройках пользователя на сервере.</source>
        <translation>API access is off in the user&apos;s settings on the server.</translation>
    </message>
    <message>
        <source>Сервер завершил сеанс.</source>
        <translation>The server ended the session.</translation>
    </message>
    <message>
        <source>Сервер не принял запрос.</source>
        <translation>The server did not accept the request.</translation>
    </message>
    <message>
        <source>Сервер сообщил об ошибке.</source>
        <translation>The server reported an error.</translation>
    </message>
    <message>
        <source>Сервер сообщил об ошибке: </source>
        <translation>The server reported an error: </translation>
    </message>
    <message>
        <source>Сервер прислал не то, что ожидалось.</source>
        <translation>The server sent something unexpected.</translation>
    </message>
    <message>
        <source>Ошибка сети.</source>
        <translation>Network error.</translation>
    </message>
    <message>
        <source>Синхронизация прервана.</source>
        <translation>Sync broken off.</translation>
    </message>
    <message>
        <source>Ответ сервера слишком велик.</source>
        <translation>The server&apos;s answer is too large.</translation>
    </message>
    <message>
        <source>По этому адресу нет API Tiny Tiny RSS.</source>
        <translation>There is no Tiny Tiny RSS API at this address.</translation>
    </message>
    <message>
        <source>Сервер отказал в доступе.</source>
        <translation>The server denied access.</translation>
    </message>
    <message>
        <source>Сервер перенаправляет запрос: укажите адрес, на который он ведёт.</source>
        <translation>The server redirects the request: give the address it leads to.</translation>
    </message>
    <message>
        <source>Сервер ответил ошибкой HTTP </source>
        <translation>The server answered with HTTP error </translation>
    </message>
    <message>
        <source>Сервер ответил не как Tiny Tiny RSS (ответ не в формате JSON API).</source>
        <translation>The server did not answer like Tiny Tiny RSS (no JSON API answer).</translation>
    </message>
    <message>
        <source>Сервер не открыл сеанс.</source>
        <translation>The server opened no session.</translation>
    </message>
    <message>
        <source>Адрес сервера записан не в UTF-8; введите его заново.</source>
        <translation>The server address is not stored in UTF-8; enter it again.</translation>
    </message>
    <message>
        <source>Имя пользователя записано не в UTF-8; введите его заново.</source>
        <translation>The user name is not stored in UTF-8; enter it again.</translation>
    </message>
    <message>
        <source>Пароль записан не в UTF-8; введите его заново.</source>
        <translation>The password is not stored in UTF-8; enter it again.</translation>
    </message>
    <message>
        <source>отметки канала </source>
        <translation>marks of the feed </translation>
    </message>
    <message>
        <source>Каналы сервера с адресами не http, https или feed либо слишком длинными не добавлены: </source>
        <translation>Server feeds with addresses other than http, https or feed, or too long, were not added: </translation>
    </message>
    <message>
        <source>Добавлено </source>
        <translation>Added </translation>
    </message>
    <message>
        <source> новых каналов сервера; ещё </source>
        <translation> new feeds of the server; </translation>
    </message>
    <message>
        <source> будут добавлены при следующих синхронизациях.</source>
        <translation> more will be added at the next synchronizations.</translation>
    </message>
    <message>
        <source>канал </source>
        <translation>feed </translation>
    </message>
    <message>
        <source> не подписан: сервер отказал (код </source>
        <translation> not subscribed: the server refused (code </translation>
    </message>
    <message>
        <source> не подписан: </source>
        <translation> not subscribed: </translation>
    </message>
    <message>
        <source>новые статьи канала </source>
        <translation>new articles of the feed </translation>
    </message>
    <message>
        <source> не получены: </source>
        <translation> not received: </translation>
    </message>
    <message>
        <source>не получены</source>
        <translation>not received</translation>
    </message>
    <message>
        <source>не проверены</source>
        <translation>not checked</translation>
    </message>
    <message>
        <source>Синхронизация прервана ошибкой программы: </source>
        <translation>Synchronization stopped by a program error: </translation>
    </message>
    <message>
        <source>Сервер принял, но не применил отметки о прочтении: </source>
        <translation>The server took but did not apply the read marks: </translation>
    </message>
    <message>
        <source>; они будут отправлены при следующей синхронизации.</source>
        <translation>; they will be sent at the next synchronization.</translation>
    </message>
    <message>
        <source>его копия сохранена рядом как </source>
        <translation>its copy is kept beside it as </translation>
    </message>
    <message>
        <source>сохранить его копию не удалось</source>
        <translation>its copy could not be saved</translation>
    </message>
    <message>
        <source>Файл состояния синхронизации </source>
        <translation>The synchronization state file </translation>
    </message>
    <message>
        <source> повреждён, а сохранить его копию не удалось.</source>
        <translation> is damaged, and its copy could not be saved.</translation>
    </message>
    <message>
        <source> повреждён, </source>
        <translation> is damaged, </translation>
    </message>
    <message>
        <source>; синхронизация начата заново, очередь отметок сохранена.</source>
        <translation>; synchronization started anew, the queue of marks is kept.</translation>
    </message>
    <message>
        <source>На месте файла состояния синхронизации </source>
        <translation>In place of the synchronization state file </translation>
    </message>
    <message>
        <source> не обычный файл; синхронизация не начата, очередь отметок сохранена.</source>
        <translation> there is no regular file; synchronization did not start, the queue of marks is kept.</translation>
    </message>
    <message>
        <source>Очередь отметок </source>
        <translation>The queue of marks </translation>
    </message>
    <message>
        <source> не прочитана, а сохранить её копию не удалось.</source>
        <translation> was not read, and its copy could not be saved.</translation>
    </message>
    <message>
        <source> не прочитана (записана иначе или повреждена), </source>
        <translation> was not read (written otherwise or damaged), </translation>
    </message>
    <message>
        <source>её копия сохранена рядом как </source>
        <translation>its copy is kept beside it as </translation>
    </message>
    <message>
        <source>; отметки программы, расходящиеся с сервером, отправлены на сервер.</source>
        <translation>; the program&apos;s marks that differ from the server&apos;s were sent to the server.</translation>
    </message>
    <message>
        <source>На месте очереди отметок </source>
        <translation>In place of the queue of marks </translation>
    </message>
    <message>
        <source> не обычный файл; синхронизация не начата.</source>
        <translation> there is no regular file; synchronization did not start.</translation>
    </message>
    <message>
        <source>Очередь отметок другой учётной записи сохранить не удалось.</source>
        <translation>The queue of marks of the other account could not be saved.</translation>
    </message>
    <message>
        <source> не отписан: </source>
        <translation> not unsubscribed: </translation>
    </message>
    <message>
        <source>Синхронизация прервана ошибкой программы.</source>
        <translation>Synchronization stopped by a program error.</translation>
    </message>
    <message>
        <source>сервер отдаёт статьи без конца или их слишком много</source>
        <translation>the server sends articles without end or too many of them</translation>
    </message>
    <message>
        <source>На сервере нет категории «</source>
        <translation>The server has no category “</translation>
    </message>
    <message>
        <source>», а его API не создаёт категорий: каналы папки подписаны без категории; создайте её на сервере.</source>
        <translation>”, and its API makes no categories: the folder’s feeds were subscribed without one; create it on the server.</translation>
    </message>
    <message>
        <source>Синхронизация: звёздочки</source>
        <translation>Synchronization: stars</translation>
    </message>
    <message>
        <source>звёздочки сервера не получены: их слишком много</source>
        <translation>the server’s stars were not received: there are too many</translation>
    </message>
    <message>
        <source>Сервер принял, но не применил звёздочки: </source>
        <translation>The server took but did not apply stars: </translation>
    </message>
</context>
<context>
    <name>tree</name>
    <message>
        <source>Помеченные</source>
        <translation>Starred</translation>
    </message>
</context>
<context>
    <name>view</name>
    <message>
        <source>Найдено: </source>
        <translation>Found: </translation>
    </message>
    <message>
        <source>Поиск: </source>
        <translation>Search: </translation>
    </message>
    <message>
        <source>Результат поиска: </source>
        <translation>Search result: </translation>
    </message>
    <message>
        <source>Поиск...</source>
        <translation>Searching...</translation>
    </message>
    <message>
        <source>&lt;br&gt;Ничего не найдено.</source>
        <translation>&lt;br&gt;Nothing found.</translation>
    </message>
    <message>
        <source> Поиск шёл только в новом.</source>
        <translation> Only new items were searched.</translation>
    </message>
    <message>
        <source> Поиск шёл только в новом, а новых новостей с начала работы программы нет.</source>
        <translation> Only new items were searched, and none came since the program started.</translation>
    </message>
    <message>
        <source>&lt;br&gt;Отмечены не все совпадения: их слишком много для одной страницы.</source>
        <translation>&lt;br&gt;Not every match is marked: there are too many for one page.</translation>
    </message>
    <message>
        <source>Готово</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>Время: </source>
        <translation>Time: </translation>
    </message>
    <message>
        <source> сек.</source>
        <translation> s.</translation>
    </message>
    <message>
        <source>Найдено </source>
        <translation>Found </translation>
    </message>
    <message>
        <source>Готово.</source>
        <translation>Done.</translation>
    </message>
    <message>
        <source>&lt;br&gt;Совпадения с </source>
        <translation>&lt;br&gt;Matches </translation>
    </message>
    <message>
        <source> по </source>
        <translation> to </translation>
    </message>
    <message>
        <source> из </source>
        <translation> of </translation>
    </message>
    <message>
        <source>&lt;br&gt;Ещё совпадений: </source>
        <translation>&lt;br&gt;More matches: </translation>
    </message>
    <message>
        <source>&quot;&gt;Показать следующие </source>
        <translation>&quot;&gt;Show the next </translation>
    </message>
</context>
<context>
    <name>web_view</name>
    <message>
        <source>Назад</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Вперед</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>Обновить</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Копировать адрес ссылки</source>
        <translation>Copy link address</translation>
    </message>
    <message>
        <source>Выделить все</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Сохранить страницу как...</source>
        <translation>Save page as...</translation>
    </message>
    <message>
        <source>Печать...</source>
        <translation>Print...</translation>
    </message>
    <message>
        <source>Просмотр HTML-кода</source>
        <translation>View HTML source</translation>
    </message>
    <message>
        <source>Исходный код: </source>
        <translation>Source: </translation>
    </message>
</context>
<context>
    <name>window</name>
    <message>
        <source>Панель инструментов</source>
        <translation>Tool bar</translation>
    </message>
    <message>
        <source>Просмотр</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Адрес:</source>
        <translation>Address:</translation>
    </message>
</context>
<context>
    <name>workspace</name>
    <message>
        <source>Непрочитанных записей нет</source>
        <translation>No unread items</translation>
    </message>
    <message>
        <source>
Подписка на сервере синхронизации тоже будет отменена.</source>
        <translation>
The subscription on the sync server will be cancelled too.</translation>
    </message>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Не удалось сохранить список каналов или избранное. Изменения будут потеряны.</source>
        <translation>Could not save the feed list or the saved links. The changes will be lost.</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Синхронизация...</source>
        <translation>Syncing...</translation>
    </message>
    <message>
        <source>Обновленные каналы</source>
        <translation>Updated feeds</translation>
    </message>
    <message>
        <source>Поиск: </source>
        <translation>Search: </translation>
    </message>
    <message>
        <source>Не удалось записать </source>
        <translation>Could not write </translation>
    </message>
    <message>
        <source> Не удалось (</source>
        <translation> Failed (</translation>
    </message>
    <message>
        <source>Канал «</source>
        <translation>The feed &quot;</translation>
    </message>
    <message>
        <source>» удалён на сервере синхронизации, возможно, с другого устройства.

«Да» — удалить его и здесь;
«Нет» — подписаться на него на сервере снова;
«Отмена» — оставить его только здесь.</source>
        <translation>&quot; was deleted on the synchronization server, perhaps from another device.

&quot;Yes&quot; deletes it here too;
&quot;No&quot; subscribes to it on the server again;
&quot;Cancel&quot; keeps it only here.</translation>
    </message>
    <message>
        <source>Синхронизация</source>
        <translation>Synchronization</translation>
    </message>
</context>
</TS>

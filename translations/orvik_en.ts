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
    <name>catalogue</name>
    <message>
        <source>version</source>
        <translation>0.1</translation>
    </message>
</context>
<context>
    <name>debug</name>
    <message>
        <source>Протокол загрузки</source>
        <translation>Download log</translation>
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
</context>
<context>
    <name>paged_dialog</name>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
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
</TS>

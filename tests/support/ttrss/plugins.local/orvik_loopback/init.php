<?php
// Test servers only: lets the server fetch feeds from loopback addresses, which its own
// address filter refuses. Never install this on a server others can reach.
class Orvik_Loopback extends Plugin {
	function about() {
		return array(1.0, "Fetches loopback feeds (tests only)", "orvik", true);
	}

	function init($host) {
		// This version raises about ten warnings per article under PHP 8.2, and its
		// handler builds a backtrace for each: most of a first sync's time. Errors are
		// still logged.
		error_reporting(E_ERROR | E_PARSE | E_CORE_ERROR | E_COMPILE_ERROR | E_USER_ERROR);
		$host->add_hook($host::HOOK_FETCH_FEED, $this);
		$host->add_hook($host::HOOK_SUBSCRIBE_FEED, $this);
		$host->add_hook($host::HOOK_FEED_BASIC_INFO, $this);
	}

	private function loopback($url) {
		$host = parse_url($url, PHP_URL_HOST);
		return $host && ($host == "localhost" || strpos($host, "127.") === 0);
	}

	private function get($url) {
		$ch = curl_init($url);
		curl_setopt($ch, CURLOPT_RETURNTRANSFER, true);
		curl_setopt($ch, CURLOPT_TIMEOUT, 10);
		$body = curl_exec($ch);
		$code = curl_getinfo($ch, CURLINFO_HTTP_CODE);
		curl_close($ch);
		return $code == 200 ? $body : false;
	}

	function hook_fetch_feed($feed_data, $fetch_url, $owner_uid, $feed, $last_article_timestamp,
			$auth_login, $auth_pass) {
		if (!$feed_data && $this->loopback($fetch_url))
			return $this->get($fetch_url);
		return $feed_data;
	}

	function hook_subscribe_feed($contents, $url, $auth_login, $auth_pass) {
		if (!$contents && $this->loopback($url)) {
			global $fetch_last_content_type;
			$fetch_last_content_type = "application/xml";
			return $this->get($url);
		}
		return $contents;
	}

	function hook_feed_basic_info($basic_info, $fetch_url, $owner_uid, $feed, $auth_login,
			$auth_pass) {
		if ($basic_info || !$this->loopback($fetch_url))
			return $basic_info;
		$data = $this->get($fetch_url);
		if (!$data)
			return $basic_info;
		$rss = new FeedParser(trim($data));
		$rss->init();
		if ($rss->error())
			return $basic_info;
		return array("title" => mb_substr(clean($rss->get_title()), 0, 199),
			"site_url" => mb_substr(clean($rss->get_link()), 0, 245));
	}

	function api_version() {
		return 2;
	}
}
